// Company rights on the server: a login reads only the fiscal rows of the companies it may
// see (row security), through the report statements as through the tables; SET_EMPRESA
// refuses the others; the permitted set is read once per statement.
#include "reports/reversal/ReversalReportRun.h"

#include "NemraTest.h"
#include "ServerTestUtil.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"

#include <cmath>
#include <memory>

using namespace nemra::test;
using namespace nemra::test::server;
using estornos::reversal::ReversalParameters;
using estornos::reversal::ReversalReportRun;

namespace {

const QString kSetEmpresa = QStringLiteral("CALL nemra.pkg_nemra__set_empresa($1)");
const QString kGetEmpresa = QStringLiteral("SELECT nemra.pkg_nemra__get_empresa()");

// The engine's "Data_Base" on the database as the application login, after the module's
// connect sequence with company `empresa`.
class ModuleSession
{
public:
    ModuleSession(const ScratchDatabase &db, double empresa)
    {
        const TestSettings &s = TestSettings::get();
        m_database = std::make_unique<nemra::db::Database>();
        m_database->setDatabaseName(QStringLiteral("Data_Base"));
        m_database->setParams({QStringLiteral("SERVER NAME=host='%1' port=%2 dbname='%3'").arg(s.socketDir).arg(s.port).arg(db.name()),
                               QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY ") + s.rolePassword);
        q.execSql();
        q.setSqlText(QStringLiteral("BEGIN NEMRA.SET_NLS_PARAMETERS; END;"));
        q.execSql();
        q.setSqlText(QStringLiteral("BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:empresa); END;"));
        q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
        q.execSql();
    }

private:
    std::unique_ptr<nemra::db::Database> m_database;
};

void setRight(ScratchDatabase &db, int empresa, bool granted)
{
    const QString user = TestSettings::get().appUser;
    if (granted)
        db.admin().rows(QStringLiteral("INSERT INTO nemra.usuario_empresa VALUES ($1, $2) ON CONFLICT DO NOTHING"),
                        {user, QString::number(empresa)});
    else
        db.admin().rows(QStringLiteral("DELETE FROM nemra.usuario_empresa WHERE usuario = $1 AND codigo_empresa = $2"),
                        {user, QString::number(empresa)});
}

} // namespace

class TestServerRights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportStatementsSkipAForbiddenCompany_data();
    void reportStatementsSkipAForbiddenCompany();
    void tablesHideAForbiddenCompany_data();
    void tablesHideAForbiddenCompany();
    void setEmpresaRefusesAForbiddenCompany_data();
    void setEmpresaRefusesAForbiddenCompany();
    void generatedCompaniesBelongToNobody();
    void itemsKeepTheirInvoicesCompany();
    void manyCompaniesAndTheEdgesOfTheCodes();
    void permittedSetIsReadOncePerStatement();
};

// Demo data: the application login sees companies 1, 2 and 3; company 3 has a CGC of its own.
void TestServerRights::reportStatementsSkipAForbiddenCompany_data()
{
    QTest::addColumn<int>("detalhe");
    QTest::addColumn<int>("tipo");
    QTest::newRow("synthetic own consumption") << 1 << 0;
    QTest::newRow("analytic own consumption") << 0 << 0;
    QTest::newRow("synthetic credit reversal") << 1 << 1;
    QTest::newRow("analytic credit reversal") << 0 << 1;
}

void TestServerRights::reportStatementsSkipAForbiddenCompany()
{
    QFETCH(int, detalhe);
    QFETCH(int, tipo);
    ScratchDatabase db(true);
    ModuleSession session(db, 1);
    ReversalReportRun run;
    // Rows, and the sum of every amount in them (the synthetic statements give a row per
    // month, with zeros when nothing counts).
    auto result = [&](double empresa) {
        nemra::db::Query &q = run.run(ReversalParameters{empresa, 2024, QStringLiteral("00"), detalhe, tipo});
        double total = 0;
        for (int r = 0; r < q.recordCount(); ++r)
            for (int c = 0; c < q.fieldNames().size(); ++c) {
                const QVariant v = q.cellValue(r, c);
                if (v.typeId() == QMetaType::Double && q.fieldNames().at(c) != QLatin1String("CODIGO_EMPRESA"))
                    total += std::abs(v.toDouble());
            }
        const auto out = std::make_pair(q.recordCount(), total);
        q.close();
        return out;
    };

    const auto company1 = result(1);
    const auto company3 = result(3);
    QVERIFY(company1.second > 0);
    QVERIFY(company3.second > 0);   // the demo year has figures for company 3 under this statement

    // Rights are read by each statement: the same session, company 3 taken away.
    setRight(db, 3, false);
    const auto forbidden = result(3);
    QCOMPARE(forbidden.second, 0.0);
    if (detalhe == 0)
        QCOMPARE(forbidden.first, 0);
    QCOMPARE(result(1), company1);
    setRight(db, 3, true);
    QCOMPARE(result(3), company3);
}

void TestServerRights::tablesHideAForbiddenCompany_data()
{
    QTest::addColumn<QString>("table");
    for (const char *t : {"nemra_fis.empresa", "nemra_fis.parametro_livros", "nemra_fis.nota_fiscal_saida",
                          "nemra_fis.item_nota_fiscal_saida", "nemra_fis.nota_fiscal_entrada",
                          "nemra_fis.item_nota_fiscal_entrada", "nemra_fis.v_nota_saida_icms",
                          "nemra_fis.v_nota_entrada_icms", "nemra_fis.historico_credito_proporcional"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestServerRights::tablesHideAForbiddenCompany()
{
    QFETCH(QString, table);
    ScratchDatabase db(true);
    setRight(db, 2, false);
    const QString count = QStringLiteral("SELECT count(*) FROM %1 WHERE codigo_empresa = $1").arg(table);
    PgConnection app(db.appConninfo());
    enableRole(app);
    for (int empresa : {1, 2}) {
        const int all = db.admin().scalar(count, {QString::number(empresa)}).toInt();
        QVERIFY2(all > 0, qPrintable(QStringLiteral("the demo has rows of company %1").arg(empresa)));
        QCOMPARE(app.scalar(count, {QString::number(empresa)}).toInt(), empresa == 2 ? 0 : all);
    }
    // Nor without naming the company.
    QCOMPARE(app.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE codigo_empresa NOT IN (1, 3)").arg(table)).toInt(), 0);
}

void TestServerRights::setEmpresaRefusesAForbiddenCompany_data()
{
    QTest::addColumn<QString>("empresa");   // bound as numeric; null clears
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QVariant>("current");  // the current company afterwards
    QTest::newRow("permitted") << "3" << false << QVariant(3);
    QTest::newRow("rounded to a permitted one") << "2.8" << false << QVariant(3);
    QTest::newRow("taken away") << "2" << true << QVariant(1);
    QTest::newRow("rounded to one taken away") << "1.6" << true << QVariant(1);
    QTest::newRow("company of nobody") << "90" << true << QVariant(1);
    QTest::newRow("every company (0) without that right") << "0" << true << QVariant(1);
    QTest::newRow("null clears") << QString() << false << QVariant();
}

void TestServerRights::setEmpresaRefusesAForbiddenCompany()
{
    QFETCH(QString, empresa);
    QFETCH(bool, refused);
    QFETCH(QVariant, current);
    ScratchDatabase db(true);
    setRight(db, 2, false);
    PgConnection app(db.appConninfo());
    enableRole(app);
    app.exec(QStringLiteral("CALL nemra.pkg_nemra__set_empresa(1)"));

    const Outcome o = run(app, kSetEmpresa, {empresa});
    QCOMPARE(o.ok, !refused);
    if (refused) {
        const QString code = QString::number(qRound(empresa.toDouble()));
        const QString text = QStringLiteral("O usuário %1 não tem permissão de acesso à empresa %2.")
                                 .arg(TestSettings::get().appUser.toUpper(), code);
        QCOMPARE(o.sqlState, QStringLiteral("P0001"));
        QCOMPARE(o.message, QStringLiteral("ORA-20010: ") + text);
        // What the user sees, through the server's translation.
        QCOMPARE(app.scalar(QStringLiteral("SELECT nemra.pkg_erro__mensagem_erro($1)"), {o.message}).toString(), text);
    }
    const QVariant now = app.scalar(kGetEmpresa);
    QCOMPARE(now.isNull(), current.isNull());
    if (!current.isNull())
        QCOMPARE(now.toInt(), current.toInt());
}

// The data generator's companies are granted to nobody: the demo login neither reads them
// nor makes them current until the administrator grants them, one by one or all (company 0).
void TestServerRights::generatedCompaniesBelongToNobody()
{
    ScratchDatabase db(true);
    db.admin().exec(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(90, 2024, 24, 1)"));
    const QString count = QStringLiteral("SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = $1");
    QVERIFY(db.admin().scalar(count, {QStringLiteral("90")}).toInt() > 0);
    QVERIFY(db.admin().scalar(count, {QStringLiteral("91")}).toInt() > 0);

    PgConnection app(db.appConninfo());
    enableRole(app);
    QCOMPARE(app.scalar(count, {QStringLiteral("90")}).toInt(), 0);
    QVERIFY(!run(app, kSetEmpresa, {QStringLiteral("90")}).ok);

    setRight(db, 90, true);
    QCOMPARE(app.scalar(count, {QStringLiteral("90")}).toInt(), db.admin().scalar(count, {QStringLiteral("90")}).toInt());
    QCOMPARE(app.scalar(count, {QStringLiteral("91")}).toInt(), 0);
    QVERIFY2(run(app, kSetEmpresa, {QStringLiteral("90")}).ok, "a granted company can be made current");

    setRight(db, 0, true);
    QCOMPARE(app.scalar(count, {QStringLiteral("91")}).toInt(), db.admin().scalar(count, {QStringLiteral("91")}).toInt());
    QVERIFY(run(app, kSetEmpresa, {QStringLiteral("91")}).ok);
}

// Row security reads an item's company from the item: it is the invoice's, whoever writes it.
void TestServerRights::itemsKeepTheirInvoicesCompany()
{
    ScratchDatabase db(true);
    PgConnection &admin = db.admin();
    admin.exec(QStringLiteral(
        "INSERT INTO nemra_fis.nota_fiscal_entrada (id_nota_fiscal, codigo_empresa, documento, data_emissao) "
        "VALUES (990001, 3, 1, '2024-05-02'); "
        "INSERT INTO nemra_fis.item_nota_fiscal_entrada (id_nota_fiscal, sequencia_item) VALUES (990001, 1), (990001, 2)"));
    const QString companies = QStringLiteral(
        "SELECT string_agg(DISTINCT codigo_empresa::text, ',') FROM nemra_fis.item_nota_fiscal_entrada WHERE id_nota_fiscal = 990001");
    QCOMPARE(admin.scalar(companies).toString(), QStringLiteral("3"));   // filled in from the invoice

    // The invoice moves to company 1: its items with it.
    admin.exec(QStringLiteral("UPDATE nemra_fis.nota_fiscal_entrada SET codigo_empresa = 1 WHERE id_nota_fiscal = 990001"));
    QCOMPARE(admin.scalar(companies).toString(), QStringLiteral("1"));

    // An item claiming another company than its invoice's is refused.
    for (const QString &sql : {QStringLiteral("INSERT INTO nemra_fis.item_nota_fiscal_entrada (id_nota_fiscal, sequencia_item, codigo_empresa) "
                                              "VALUES (990001, 3, 3)"),
                               QStringLiteral("UPDATE nemra_fis.item_nota_fiscal_entrada SET codigo_empresa = 3 WHERE id_nota_fiscal = 990001")}) {
        const Outcome o = run(admin, sql);
        QVERIFY2(!o.ok, qPrintable(sql));
        QCOMPARE(o.sqlState, QStringLiteral("23503"));
    }
}

// Row security tests a row's company against a bit map of the login's companies: a login
// with hundreds of them sees exactly those, the extreme codes of numeric(4,0) included; what
// no company code can be sets no bit; a smallint company column is kept to the codes the map
// covers (the items', the invoices' copy); a table whose company column is neither cannot be
// put under this row security.
void TestServerRights::manyCompaniesAndTheEdgesOfTheCodes()
{
    ScratchDatabase db(true);
    PgConnection &admin = db.admin();
    admin.exec(QStringLiteral("INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social) "
                              "VALUES (-9999, 'Primeira'), (9999, 'Última'), (5000, 'Alheia'), (-1, 'Negativa')"));
    setRight(db, 2, false);
    admin.rows(QStringLiteral("INSERT INTO nemra.usuario_empresa SELECT $1, g FROM generate_series(4, 700) g "
                              "UNION ALL VALUES ($1, -9999), ($1, 9999) ON CONFLICT DO NOTHING"),
               {TestSettings::get().appUser});
    PgConnection app(db.appConninfo());
    enableRole(app);
    QCOMPARE(app.scalar(QStringLiteral("SELECT string_agg(codigo_empresa::text, ',' ORDER BY codigo_empresa) FROM nemra_fis.empresa"))
                 .toString(),
             QStringLiteral("-9999,1,3,9999"));
    const QString count = QStringLiteral("SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = $1");
    QCOMPARE(app.scalar(count, {QStringLiteral("1")}).toInt(), admin.scalar(count, {QStringLiteral("1")}).toInt());
    QCOMPARE(app.scalar(count, {QStringLiteral("2")}).toInt(), 0);

    // The map: one bit per company code; fractions, codes beyond four digits and nulls set none.
    QCOMPARE(app.scalar(QStringLiteral("SELECT bit_count(nemra.mapa_empresas('{7, 1.5, 10000, -10000, null}'))")).toInt(), 1);
    QCOMPARE(app.scalar(QStringLiteral("SELECT get_bit(nemra.mapa_empresas('{7}'), 7 + 9999)")).toInt(), 1);
    QCOMPARE(app.scalar(QStringLiteral("SELECT bit_count(nemra.mapa_empresas('{}'))")).toInt(), 0);
    QVERIFY(app.scalar(QStringLiteral("SELECT nemra.mapa_empresas(null)")).isNull());

    // The items hold their company as a smallint; as the invoices, they answer only the
    // login's companies, and a code the map does not cover cannot be written.
    const QString items = QStringLiteral("SELECT count(*) FROM nemra_fis.item_nota_fiscal_saida WHERE codigo_empresa = $1");
    QVERIFY(admin.scalar(items, {QStringLiteral("1")}).toInt() > 0);
    QCOMPARE(app.scalar(items, {QStringLiteral("1")}).toInt(), admin.scalar(items, {QStringLiteral("1")}).toInt());
    QVERIFY(admin.scalar(items, {QStringLiteral("2")}).toInt() > 0);
    QCOMPARE(app.scalar(items, {QStringLiteral("2")}).toInt(), 0);

    // The invoices are judged by a smallint copy of their company that the server makes: it
    // cannot be written, and it follows the company when invoices move to another.
    const QString invoices = QStringLiteral("SELECT count(*) FROM nemra_fis.nota_fiscal_saida");
    const int company2 = admin.scalar(invoices + QStringLiteral(" WHERE codigo_empresa = 2")).toInt();
    QVERIFY(company2 > 0);
    QCOMPARE(app.scalar(invoices).toInt(), admin.scalar(invoices).toInt() - company2);
    const Outcome written =
        run(admin, QStringLiteral("UPDATE nemra_fis.nota_fiscal_saida SET codigo_empresa_seg = 1 WHERE codigo_empresa = 2"));
    QVERIFY(!written.ok);
    QCOMPARE(written.sqlState, QStringLiteral("428C9"));
    admin.exec(QStringLiteral("UPDATE nemra_fis.nota_fiscal_saida SET codigo_empresa = 1 WHERE codigo_empresa = 2"));
    QCOMPARE(app.scalar(invoices).toInt(), admin.scalar(invoices).toInt());
    admin.exec(QStringLiteral("UPDATE nemra_fis.nota_fiscal_saida SET codigo_empresa = 5000 WHERE codigo_empresa = 1"));
    QCOMPARE(app.scalar(invoices).toInt(), admin.scalar(invoices + QStringLiteral(" WHERE codigo_empresa <> 5000")).toInt());
    QVERIFY(app.scalar(invoices).toInt() < admin.scalar(invoices).toInt() - company2);

    admin.exec(QStringLiteral("CREATE TABLE public.curta (codigo_empresa smallint)"));
    admin.exec(QStringLiteral("CALL nemra_seg.restringe_por_empresa('public.curta')"));
    admin.exec(QStringLiteral("INSERT INTO public.curta VALUES (-9999), (9999)"));
    const Outcome tooLong = run(admin, QStringLiteral("INSERT INTO public.curta VALUES (10000)"));
    QVERIFY(!tooLong.ok);
    QVERIFY2(tooLong.message.contains(QLatin1String("curta_codigo_empresa_ck")), qPrintable(tooLong.message));

    admin.exec(QStringLiteral("CREATE TABLE public.outra (codigo_empresa integer)"));
    const Outcome refused = run(admin, QStringLiteral("CALL nemra_seg.restringe_por_empresa('public.outra')"));
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.contains(QLatin1String("numeric(4,0)")), qPrintable(refused.message));
}

// The permitted set comes from functions that row security calls in init plans: a fixed
// number of calls per statement, whether it reads few rows or many.
void TestServerRights::permittedSetIsReadOncePerStatement()
{
    ScratchDatabase db(true);
    db.admin().exec(QStringLiteral("ALTER DATABASE %1 SET track_functions = 'all'").arg(db.name()));
    PgConnection app(db.appConninfo());
    enableRole(app);
    // Counted within one transaction (the counts shown include calls not yet reported).
    const QString calls = QStringLiteral(
        "SELECT coalesce(sum(calls), 0) FROM pg_stat_xact_user_functions "
        "WHERE schemaname = 'nemra' AND funcname IN ('usuario_empresas', 'sessao_habilitada')");
    auto callsFor = [&](const QString &where) {
        app.exec(QStringLiteral("BEGIN"));
        const int before = app.scalar(calls).toInt();
        const int rows = app.scalar(QStringLiteral("SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE ") + where).toInt();
        const int after = app.scalar(calls).toInt();
        app.exec(QStringLiteral("COMMIT"));
        return std::make_pair(rows, after - before);
    };
    const auto few = callsFor(QStringLiteral("codigo_empresa = 3"));
    const auto many = callsFor(QStringLiteral("true"));
    QVERIFY(few.first > 0);
    QVERIFY2(many.first > 100 && many.first > 10 * few.first, qPrintable(QString::number(many.first)));
    QVERIFY(many.second > 0);
    QCOMPARE(many.second, few.second);
    QVERIFY2(many.second <= 10, qPrintable(QString::number(many.second)));
}

NEMRA_TEST_MAIN(TestServerRights)
#include "tst_server_rights.moc"
