// The module's exact statements (session context queries, the connect sequence, the error
// window's lookup and its accounting blocks) run through the engine against the host's
// server objects, as the login user; the connect sequence is the module's own routine.
#include "data/ConnectSequence.h"

#include "Connections.h"
#include "NemraTest.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"

#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;
using nemra::test::TestSettings;

// The scratch database is shared by all tests, while each test gets its own Database and therefore
// its own session: role, company and date format do not carry over. A test that needs them calls
// connectSequence() first.
class TestModuleStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void roleRefusedWithAWrongPasswordAndGrantedWithTheRightOne();
    void connectSequenceThenSessionContext();
    void serverClockInAColumnNamedData();
    void loginUserInAColumnNamedUser();
    void handOverRowsReadInOrderThenDeleted();
    void errorTextLookup();
    void accountingRecordAndResetBlocks();

private:
    // The reference stays valid until cleanup(), so a test can hold several queries at once.
    Query &query(const QStringList &sql);
    void connectSequence();

    // Members are destroyed in reverse order: queries, then the connection, then the scratch
    // database under them. Keep this order when adding members.
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Database> m_database;
    std::vector<std::unique_ptr<Query>> m_queries;
};

void TestModuleStatements::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    // Written by the admin connection, as the login user has no access to this table before SET
    // ROLE. Company 3 has a four-byte logo, company 4 none; the doubled backslash reaches the
    // server as the single one of a bytea hex literal.
    m_db->admin().exec(QStringLiteral(
        "INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, cgc, logotipo)"
        " VALUES (3, 'Comércio São João Ltda', '11.111.111/0001-11', '\\x424d0102'::bytea),"
        "        (4, 'Sem Logo SA', '22.222.222/0001-22', NULL)"));
}

void TestModuleStatements::cleanupTestCase()
{
    m_db.reset();
}

// A plain Database under the alias the statements use. Opening it runs no connect sequence, which
// is what lets the role test see the session before SET ROLE.
void TestModuleStatements::init()
{
    m_database = std::make_unique<Database>();
    m_database->setObjectName("Database1");
    m_database->setDatabaseName("Data_Base");
    m_database->setDriverName("ORACLE");
    m_database->setParams(nemra::test::appParams(*m_db));
}

void TestModuleStatements::cleanup()
{
    // The queries go first, while the connection they name still exists.
    m_queries.clear();
    m_database.reset();
}

Query &TestModuleStatements::query(const QStringList &sql)
{
    // Held by pointer, so growth of the vector moves the pointers and not the queries that tests
    // refer to.
    m_queries.push_back(std::make_unique<Query>());
    Query &q = *m_queries.back();
    q.setDatabaseName("Data_Base");
    q.setSql(sql);
    return q;
}

// The module's connect sequence, company 3.
void TestModuleStatements::connectSequence()
{
    estornos::data::runConnectSequence("Data_Base", TestSettings::get().rolePassword, 3);
}

void TestModuleStatements::roleRefusedWithAWrongPasswordAndGrantedWithTheRightOne()
{
    // Opened twice with the same text and the same bound value, first without the role and then
    // with it, so the role is the one difference between refusal and result.
    Query &before = query({"select RAZAO_SOCIAL NOME from NEMRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    before.paramByName("empresa").setAsFloat(3);
    try {
        before.open();
        QFAIL("the fiscal tables must be closed to the login user before SET ROLE");
    } catch (const Error &e) {
        // 42501 is PostgreSQL's code for insufficient privilege.
        QCOMPARE(e.sqlState(), QStringLiteral("42501"));
    }
    const QString wrong = QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
    try {
        query({wrong}).execSql();
        QFAIL("a wrong role password must be refused");
    } catch (const Error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("missing or invalid password for role \"NEMRA_USER\""));
        QCOMPARE(e.sqlState(), QStringLiteral("28P01"));
        // The error carries the failed statement, but the password must have been taken out of it.
        QVERIFY(!e.statement().contains("ZZZZ"));
    }
    // Also shows that the two failed statements before it leave the session usable.
    query({"SET ROLE NEMRA_USER IDENTIFIED BY " + TestSettings::get().rolePassword}).execSql();
    before.open();
    QCOMPARE(before.fieldByName("NOME")->asString(), QStringLiteral("Comércio São João Ltda"));
}

void TestModuleStatements::connectSequenceThenSessionContext()
{
    // Supplies the role needed to read EMPRESA as well as company 3 and the date format.
    connectSequence();
    Query &atual = query({"select NEMRA.PKG_NEMRA.Get_Empresa EMPRESA from dual"});
    atual.open();
    QCOMPARE(atual.fieldByName("EMPRESA")->asInteger(), 3);

    Query &nome = query({"select RAZAO_SOCIAL NOME from NEMRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    // Company 4 while the session is on 3: the name follows the parameter, not the session.
    nome.paramByName("empresa").setAsFloat(4);
    nome.open();
    QCOMPARE(nome.fieldByName("NOME")->asString(), QStringLiteral("Sem Logo SA"));
    nome.close();
    // A closed query takes a new value and runs again without its text being set again. An unknown
    // company gives an empty result, not an error.
    nome.paramByName("empresa").setAsFloat(99);
    nome.open();
    QVERIFY(nome.isEmpty());

    // Here the company comes from the session, so the one row must be company 3 with the bytes
    // inserted in initTestCase().
    Query &logo = query({"SELECT LOGOTIPO FROM NEMRA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = NEMRA.PKG_NEMRA.GET_EMPRESA"});
    logo.open();
    QCOMPARE(logo.recordCount(), 1);
    QCOMPARE(logo.fieldByName("LOGOTIPO")->asBytes(), QByteArray::fromHex("424d0102"));

    // The session's date format now reads day-first text.
    Query &nls = query({"select CASE WHEN TO_DATE('01/02/2024') = :d THEN 1 ELSE 0 END ok from dual"});
    // Day first, 01/02/2024 is 1 February and the result is 1; read month first it would be 2
    // January and the result 0.
    nls.paramByName("d").setAsDateTime(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    nls.open();
    QCOMPARE(nls.fieldByName("OK")->asInteger(), 1);
}

void TestModuleStatements::serverClockInAColumnNamedData()
{
    // The lower bound is the server's own time, so a different clock on the test machine does not
    // matter. It is cut to whole seconds because SYSDATE has no fraction: 10:00:05.7 would
    // otherwise lie after a SYSDATE of 10:00:05.
    const QDateTime serverBefore = QDateTime::fromString(
        m_db->admin().scalar("SELECT to_char(date_trunc('second', localtimestamp), 'YYYY-MM-DD\"T\"HH24:MI:SS')").toString(),
        Qt::ISODate);
    Query &q = query({"SELECT SYSDATE \"Data\" FROM DUAL"});
    q.open();
    // The quoted alias must keep its mixed case.
    QCOMPARE(q.fieldNames(), QStringList{"Data"});
    const Field *data = q.fieldByName("Data");
    QCOMPARE(data->type(), FieldType::DateTime);
    const QDateTime value = data->asDateTime();
    QCOMPARE(value.time().msec(), 0);
    QVERIFY2(serverBefore.secsTo(value) >= 0 && serverBefore.secsTo(value) < 60,
             qPrintable(serverBefore.toString(Qt::ISODate) + " / " + value.toString(Qt::ISODate)));
    // The day number must agree with the conversion of the same date and time.
    QCOMPARE(data->asDays(), Field::toDays(value));
}

void TestModuleStatements::loginUserInAColumnNamedUser()
{
    connectSequence();  // after SET ROLE the login user is still the one reported
    // USER is a reserved word, so the alias has to be quoted.
    Query &q = query({"select user \"USER\" from dual"});
    q.open();
    QCOMPARE(q.fieldNames(), QStringList{"USER"});
    QCOMPARE(q.fieldByName("USER")->asString(), TestSettings::get().appUser);
}

void TestModuleStatements::handOverRowsReadInOrderThenDeleted()
{
    // The host writes its rows on the connection it then hands over.
    Query &write = query({"insert into nemra.nemra_session (name, c_value, n_value) values (:n, :v, :o)"});
    // Inserted out of order on purpose: n_value 1, 2, 3 must give SERVER NAME, LANGUAGE, DEFAULT
    // COMPANY. OTHER has 0 and would come first if the filter let it through.
    const QList<std::tuple<QString, QString, double>> rows = {
        {"*BDE*LANGUAGE", "2", 2}, {"*BDE*SERVER NAME", "nemra", 1}, {"*BDE*DEFAULT COMPANY", "3", 3},
        {"OTHER", "x", 0}};
    for (const auto &[name, value, order] : rows) {
        write.paramByName("n").setAsString(name);
        write.paramByName("v").setAsString(value);
        write.paramByName("o").setAsFloat(order);
        write.execSql();
    }
    Query &read = query({"select * from nemra.nemra_session where name like '*BDE*%' order by n_value"});
    read.open();
    QStringList lines;
    // The prefix is removed and the value added, so *BDE*LANGUAGE with 2 becomes LANGUAGE=2, the
    // form of a parameter line.
    for (; !read.eof(); read.next())
        lines << read.fieldByName("name")->asString().remove("*BDE*") + '=' + read.fieldByName("c_value")->asString();
    QCOMPARE(lines, (QStringList{"SERVER NAME=nemra", "LANGUAGE=2", "DEFAULT COMPANY=3"}));

    // The same query object moves on from reading to deleting. The delete has no FROM, which the
    // engine must accept.
    read.setSql({"delete nemra.nemra_session where name like '*BDE*%'"});
    read.execSql();
    // Three of the four rows; OTHER does not match the pattern and stays.
    QCOMPARE(read.rowsAffected(), 3);
    read.setSql({"select * from nemra.nemra_session where name like '*BDE*%' order by n_value"});
    read.open();
    QVERIFY(read.isEmpty());
}

void TestModuleStatements::errorTextLookup()
{
    Query &q = query({"select nemra.pkg_erro.mensagem_erro(:1) mensagem from dual"});
    // The parameter's name is the digit itself, so it is found by name like the others. No connect
    // sequence has run: the login user can call this function without the role.
    q.paramByName("1").setAsString("division by zero");
    q.open();
    QVERIFY(!q.fieldByName("mensagem")->asString().isEmpty());
}

void TestModuleStatements::accountingRecordAndResetBlocks()
{
    connectSequence();
    // The refusal comes back as an Error whose text must still contain CTB_ONLINE.
    Query &refuse = query({"BEGIN NEMRA_FIS.PKG_CONTABIL.SIMULA_RECUSA(3, 2); END;"});
    try {
        refuse.execSql();
        QFAIL("the accounting run must refuse");
    } catch (const Error &e) {
        QVERIFY(QString::fromUtf8(e.what()).contains("CTB_ONLINE"));
    }
    // Runs on the same session right after the refusal, and the list below must then hold two
    // rows.
    query({"BEGIN  NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"}).execSql();
    // Given as separate lines, the last one blank, which must not disturb the statement.
    Query &list = query({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                         "  from nemra_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie", " "});
    list.open();
    QCOMPARE(list.recordCount(), 2);
    QVERIFY(list.findField("DESCRICAO") != nullptr);

    // Joined without line breaks, as the error window builds it: one transaction.
    query({"BEGIN  NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "NEMRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"})
        .execSql();
    // An open result does not show the deletion; closing and opening runs the select again.
    list.close();
    list.open();
    QVERIFY(list.isEmpty());
}

NEMRA_TEST_MAIN(TestModuleStatements)
#include "tst_module_statements.moc"
