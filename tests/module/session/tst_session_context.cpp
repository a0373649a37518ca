// Session context routines against a real server: each one statement on Data_Base.
#include "data/DeploymentSettings.h"
#include "data/TDataModule_Library.h"
#include "session/SessionContext.h"

#include "ModuleSupport.h"
#include "NemraTest.h"
#include "db/Error.h"

#include <cmath>

using namespace nemra::test;


// Each slot runs one of the session routines and compares its answer with what the seeded scratch
// database should give. initTestCase fills that database once. init builds a fresh
// TDataModule_Library before every test and data row and cleanup destroys it, so a changed
// company, a dropped role or left-over rows last for one row only. exec and sessionRows address
// the connection by the name Data_Base, so they work in the same server session as the routines
// under test, while the admin connection and PgConnection are separate sessions.
class TestSessionContext : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    // Declared after m_db so that it is destroyed first: the module's connection must be gone
    // before the database it uses.
    std::unique_ptr<TDataModule_Library> m_dm;

    // Runs a statement on the module's connection (its session).
    void exec(const QString &sql, const QVariant &param = {})
    {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(sql);
        // A value is bound only when the statement has exactly one parameter, so plain statements
        // such as RESET ROLE pass through here without one.
        if (q.paramCount() == 1) {
            // A missing value becomes a null of number type. This is how a caller that passes no
            // argument, or an invalid QVariant, sets "no company".
            if (param.isNull())
                q.params()[0].setNull(nemra::db::ParamType::Float);
            else if (param.typeId() == QMetaType::QString)
                q.params()[0].setAsString(param.toString());
            else
                q.params()[0].setAsFloat(param.toDouble());
        }
        q.execSql();
    }
    // Counts what the module's own session sees in the table; the argument is a LIKE pattern, so
    // "%" counts every named row.
    int sessionRows(const QString &like)
    {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("select count(*) N from nemra.nemra_session where name like :p")});
        q.paramByName(QStringLiteral("p")).setAsString(like);
        q.open();
        return q.field(0)->asInteger();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<ScratchDatabase>();
        // The three companies cover the logo cases: company 1 has a 6 by 4 bitmap, company 3 has
        // none, and company 4 has bytes that no image reader accepts.
        addCompany(*m_db, 1, QStringLiteral("Nemra Teste S.A."), bitmapBytes(6, 4));
        addCompany(*m_db, 3, QStringLiteral("Comércio São João Ltda"));
        addCompany(*m_db, 4, QStringLiteral("Logotipo Ilegível"), QByteArray("not a bitmap at all"));
        // One right on one window for the application user. The refusals in temPermissao differ
        // from this row in one value each.
        m_db->admin().rows(QStringLiteral("insert into nemra.usuario_direito (usuario, janela, direito) "
                                          "values ($1, 'F_Janela', 'print')"),
                           {TestSettings::get().appUser});
    }

    // The module's connection opens by itself (connect sequence: role, date format, company 1).
    void init()
    {
        const TestSettings &s = TestSettings::get();
        DeploymentSettings settings{m_db->serverName(), s.appUser, s.appPassword, s.rolePassword};
        m_dm = std::make_unique<TDataModule_Library>(settings);
    }
    void cleanup() { m_dm.reset(); }

    void empresaAtual_data()
    {
        // One QVariant column carries three cases: an invalid value leaves the company alone, a
        // double goes through SetEmpresa, and a string makes the test set a null company.
        QTest::addColumn<QVariant>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("company of the connect sequence") << QVariant() << 1;
        QTest::newRow("company 3 set") << QVariant(3.0) << 3;
        QTest::newRow("no company") << QVariant(QString()) << 0;
    }
    void empresaAtual()
    {
        QFETCH(QVariant, set);
        QFETCH(int, expected);
        // The invalid QVariant matches neither branch, so that row checks what the connect
        // sequence alone has left behind, company 1.
        if (set.typeId() == QMetaType::Double)
            m_dm->SetEmpresa(set.toDouble());
        else if (set.typeId() == QMetaType::QString)
            exec(QStringLiteral("BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:e); END;"));  // bound as a null number
        QCOMPARE(EmpresaAtual(), expected);
    }

    void nomeEmpresa_data()
    {
        QTest::addColumn<double>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QStringLiteral("<Todas>");
        QTest::newRow("negative") << -1.0 << QStringLiteral("<Todas>");
        // Only the letters a to z are raised: "Comércio" becomes "COMéRCIO", its é untouched.
        QTest::newRow("accented letters stay") << 3.0 << QStringLiteral("COMéRCIO SãO JOãO LTDA");
        QTest::newRow("plain") << 1.0 << QStringLiteral("NEMRA TESTE S.A.");
        // An unknown code gives an empty name and no error.
        QTest::newRow("no such company") << 77.0 << QString();
    }
    void nomeEmpresa()
    {
        QFETCH(double, code);
        QFETCH(QString, expected);
        QCOMPARE(NomeEmpresa(code), expected);
    }

    // 0 and below never reach the server: without any connection named Data_Base a query
    // would fail.
    void nomeEmpresaOfAllCompaniesAsksNoServer()
    {
        // Destroying the module takes Data_Base out of the engine. cleanup resets the pointer
        // again afterwards, which does nothing on an empty one.
        m_dm.reset();
        QVERIFY(!nemra::db::Engine::instance().findDatabase(QStringLiteral("Data_Base")));
        QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
        QCOMPARE(NomeEmpresa(-1), QStringLiteral("<Todas>"));
        // The counterpart: a positive code does need the server, so here the missing database
        // shows as an error.
        QVERIFY_THROWS_EXCEPTION(nemra::db::Error, NomeEmpresa(1));
    }

    void logotipoEmpresa_data()
    {
        QTest::addColumn<QVariant>("company");
        QTest::addColumn<bool>("hasLogo");
        QTest::newRow("bitmap") << QVariant(1.0) << true;
        QTest::newRow("null logo") << QVariant(3.0) << false;
        QTest::newRow("unreadable logo") << QVariant(4.0) << false;
        QTest::newRow("no company row") << QVariant(99.0) << false;
        QTest::newRow("no current company") << QVariant() << false;
    }
    void logotipoEmpresa()
    {
        QFETCH(QVariant, company);
        QFETCH(bool, hasLogo);
        // Replaces company 1 of the connect sequence, because LogotipoEmpresa takes no argument
        // and works on the session's current company.
        exec(QStringLiteral("BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:e); END;"), company);
        const std::optional<QImage> logo = LogotipoEmpresa();
        QCOMPARE(logo.has_value(), hasLogo);
        // QCOMPARE leaves the function on a mismatch, so the optional holds an image whenever this
        // branch is entered.
        if (hasLogo) {
            QCOMPARE(logo->size(), QSize(6, 4));
            QCOMPARE(logo->pixelColor(2, 2), QColor(200, 30, 40));
        }
    }

    // Without the role the companies table is out of reach: no logo, no error.
    void logotipoEmpresaSwallowsDatabaseErrors()
    {
        // Gives up the role for this connection only; the next test gets a new connection with the
        // role set again. Company 1 is current and has a logo, so an empty result must come from
        // the refused access.
        exec(QStringLiteral("RESET ROLE"));
        std::optional<QImage> logo;
        logo = LogotipoEmpresa();
        QVERIFY(!logo);
        // The other routines let the same error through.
        try {
            NomeEmpresa(1);
            QFAIL("NomeEmpresa swallowed the error");
        } catch (const nemra::db::Error &e) {
            // 42501 is PostgreSQL's code for insufficient privilege, which shows that the lookup
            // failed on the missing role and on nothing else.
            QCOMPARE(e.sqlState(), QStringLiteral("42501"));
        }
    }

    // `user` is the login user, also after SET ROLE.
    void usuarioBanco() { QCOMPARE(UsuarioBanco(), TestSettings::get().appUser); }

    void dataHoraServidor()
    {
        const double days = DataHoraServidor();
        // Both values are days with a fraction, so five seconds are 5/86400. The reference is read
        // after the call and on another connection, hence the tolerance; both sessions must share
        // a time zone for it to hold.
        const double reference =
            m_db->admin().scalar(QStringLiteral("select extract(epoch from localtimestamp) / 86400 + 25569")).toDouble();
        QVERIFY2(std::abs(days - reference) < 5.0 / 86400, qPrintable(QString::number(days - reference)));
        // Whole seconds, as SYSDATE has them.
        const double seconds = days * 86400;
        // The product is not exact in a double, so the distance to the nearest whole second is
        // compared with a millisecond.
        QVERIFY(std::abs(seconds - std::round(seconds)) < 1e-3);
    }

    void temPermissao_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("expected");
        QTest::newRow("granted") << QStringLiteral("print") << QStringLiteral("F_Janela") << true;
        QTest::newRow("other window") << QStringLiteral("print") << QStringLiteral("F_Outra") << false;
        QTest::newRow("other right") << QStringLiteral("export") << QStringLiteral("F_Janela") << false;
    }
    void temPermissao()
    {
        QFETCH(QString, right);
        QFETCH(QString, window);
        QFETCH(bool, expected);
        // The right comes first and the window second, the reverse of the column order in
        // usuario_direito.
        QCOMPARE(TemPermissao(right, window), expected);
    }

    void lerParametrosSessao_data()
    {
        using Rows = QList<std::tuple<QString, QString, double>>;
        // Each tuple is name, c_value and n_value, in the order the test inserts them.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("left");  // rows that stay in the table
        QTest::newRow("one line") << Rows{{"*BDE*DEFAULT COMPANY", "3", 1}} << "DEFAULT COMPANY=3\r\n" << 0;
        // Every occurrence of the prefix is removed from the name, not just the leading one:
        // "*BDE*X*BDE*Y" becomes "XY".
        QTest::newRow("prefix twice") << Rows{{"*BDE*X*BDE*Y", "v", 1}} << "XY=v\r\n" << 0;
        QTest::newRow("order of n_value")
            << Rows{{"*BDE*B", "2", 2}, {"*BDE*A", "1", 1}, {"*BDE*C", "3", 3}} << "A=1\r\nB=2\r\nC=3\r\n" << 0;
        QTest::newRow("no rows") << Rows{} << "" << 0;
        // An empty value still yields its line, with nothing after the equals sign.
        QTest::newRow("empty value") << Rows{{"*BDE*SCHEMA CACHE DIR", "", 1}} << "SCHEMA CACHE DIR=\r\n" << 0;
        // Only the fourth row qualifies. The bare name, the lower-case prefix and the prefix in
        // second place are neither returned nor deleted, so three rows stay.
        QTest::newRow("only names that begin with the prefix, in its case")
            << Rows{{"LANGUAGE", "2", 1}, {"*bde*LANGUAGE", "2", 2}, {"x*BDE*LANGUAGE", "2", 3}, {"*BDE*LANGUAGE", "3", 4}}
            << "LANGUAGE=3\r\n" << 3;
    }
    void lerParametrosSessao()
    {
        using Rows = QList<std::tuple<QString, QString, double>>;
        QFETCH(Rows, rows);
        QFETCH(QString, expected);
        QFETCH(int, left);
        // Starts from an empty table, so that the count in "left" covers the rows inserted below
        // and no others.
        exec(QStringLiteral("delete from nemra.nemra_session"));
        for (const auto &[name, value, order] : rows) {
            nemra::db::Query q;
            q.setDatabaseName(QStringLiteral("Data_Base"));
            q.setSql({QStringLiteral("insert into nemra.nemra_session (name, c_value, n_value) values (:n, :v, :o)")});
            q.paramByName(QStringLiteral("n")).setAsString(name);
            q.paramByName(QStringLiteral("v")).setAsString(value);
            q.paramByName(QStringLiteral("o")).setAsFloat(order);
            q.execSql();
        }
        QCOMPARE(LerParametrosSessao(), expected);
        QCOMPARE(sessionRows(QStringLiteral("%")), left);
        // Consumed: a second call finds nothing.
        QCOMPARE(LerParametrosSessao(), QString());
    }

    // Another session's hand-over rows are neither read nor deleted.
    void lerParametrosSessaoKeepsToItsSession()
    {
        // A second login of the application user, with a server session of its own.
        nemra::test::PgConnection other(m_db->appConninfo());
        other.exec(QStringLiteral("insert into nemra.nemra_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)"));
        exec(QStringLiteral("insert into nemra.nemra_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)"));
        QCOMPARE(LerParametrosSessao(), QStringLiteral("LANGUAGE=3\r\n"));
        // Counted from the other session: its row has survived the call, and the module's row was
        // never visible to it.
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from nemra.nemra_session")).toInt(), 1);
    }
};

NEMRA_TEST_MAIN(TestSessionContext)
#include "tst_session_context.moc"
