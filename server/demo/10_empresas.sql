-- Demo companies and who may see them.
--
-- Companies 1 and 2 share one CGC (matriz and filial: their reports are summed together);
-- company 2's CGC is stored with trailing blanks, as fixed-width columns of older systems
-- keep it, so only the trimmed comparison puts the two together. Company 3 has a CGC of
-- its own. The logos are in 11_logotipos.sql.

INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade) VALUES
  (1, 'Nemra Alimentos S.A.',                   'Nemra Alimentos', '12.345.678/0001-90',   '110.042.490.114', 'SP', 'São Paulo'),
  (2, 'Nemra Alimentos S.A. - Filial Campinas', 'Nemra Campinas',  '12.345.678/0001-90  ', '244.118.372.110', 'SP', 'Campinas'),
  (3, 'Comércio São João Ltda',                 'São João',        '98.765.432/0001-10',   '062.307.904.0081', 'MG', 'Belo Horizonte')
ON CONFLICT DO NOTHING;

-- Every login user that may use the module (member of nemra_user) sees the three companies,
-- and only them: the development login user is one of them, and loses here the right to
-- every company (row 0) that the server scripts give it. Companies added later (the data
-- generator's) are nobody's until granted.
DELETE FROM nemra.usuario_empresa u
 USING pg_catalog.pg_roles r
  JOIN pg_catalog.pg_auth_members m ON m.member = r.oid
  JOIN pg_catalog.pg_roles g ON g.oid = m.roleid AND g.rolname = 'nemra_user'
 WHERE u.usuario = r.rolname AND u.codigo_empresa = 0 AND r.rolcanlogin;
INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa)
SELECT r.rolname, e.codigo_empresa
  FROM pg_catalog.pg_roles r
  JOIN pg_catalog.pg_auth_members m ON m.member = r.oid
  JOIN pg_catalog.pg_roles g ON g.oid = m.roleid AND g.rolname = 'nemra_user'
 CROSS JOIN nemra_fis.empresa e
 WHERE r.rolcanlogin
   AND e.codigo_empresa IN (1, 2, 3)
ON CONFLICT DO NOTHING;
