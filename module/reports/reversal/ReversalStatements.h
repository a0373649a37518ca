#pragma once
// The four statements of the reversal report, in the Oracle dialect the host database
// speaks (platform/db translates them for PostgreSQL). Each statement takes the named
// parameters :CODIGO_EMPRESA (number), :ANO (number) and :MES (text, "01".."12" or "00"
// for the whole year).
//
// They are put together from shared building blocks, each written once below: the month
// calendar, the month window, the same-CGC company set, the document-state filter, the
// ICMS rule item of an output item and the value row sets.
#include <QString>

namespace estornos::reversal {

// Qr_RelatorioSintetico: one row per month of own consumption, billing, booked and
// returned ICMS, credit, factor and ICMS to reverse.
QString sqlRelatorioSintetico();
// Qr_RelatorioAnalitico: the items behind Qr_RelatorioSintetico, one row each, with the
// month's credit, factor and ICMS to reverse on every row.
QString sqlRelatorioAnalitico();
// Qr_RelatorioSinteticoEstornoCredito: per company and month, the credit under the
// benefit rules, the averages, the factor and the credit to reverse.
QString sqlRelatorioSinteticoEstornoCredito();
// Qr_RelatorioAnaliticoEstornoCredito: the items and invoices behind it, each row with
// its month's figures.
QString sqlRelatorioAnaliticoEstornoCredito();

namespace blocks {

// The building blocks, exposed so that tests can check a block on its own.

// Month calendar as a FROM item aliased CALENDARIO: MES, MES_EXTENSO, [ANO,] DATA_INICIO,
// DATA_FINAL and DATA_LIMITE (the day after DATA_FINAL, the window's exclusive end).
QString calendario(bool comAno);
// A document dated `coluna` lies in CALENDARIO's month: on any moment of its days.
QString janelaMes(const QString &coluna);
// "JOIN ... T ON ...": the companies T that share the chosen company's CGC; a document
// belongs to the set when its CODIGO_EMPRESA is a T.CODIGO_EMPRESA.
QString conjuntoEmpresas();
// Neither cancelled nor denied.
QString filtroSituacao(const QString &alias);
// Joins MAT, PRO, EST and IGI (the ICMS rule item) to the output item `alias`.
QString itemRegraIcms(const QString &alias);

} // namespace blocks

} // namespace estornos::reversal
