// The data module: deployment settings, the connect sequence of an own connection,
// SetEmpresa and the kit localizer's start-up.
#include "data/DeploymentSettings.h"
#include "data/TDataModule_Library.h"

#include "ModuleSupport.h"
#include "NemraTest.h"
#include "db/Error.h"
#include "i18n/Localizer.h"
#include "ui/Application.h"
#include "ui/ServiceDoubles.h"

#include <QFile>
#include <QTemporaryDir>

using namespace nemra::test;


namespace {

// The query knows its connection by the alias Data_Base alone, so it reaches whichever Database
// carries that name at the moment, here the data module's. Opening it also opens an own connection
// that is still closed, so the first call in a test is what sets off the connect sequence and
// receives its errors.
QVariant moduleScalar(const QString &sql)
{
    nemra::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({sql});
    q.open();
    return q.field(0)->value();
}

// The login user and password are the valid ones; a test that passes its own rolePassword spoils
// just the SET ROLE step and still gets a connection.
DeploymentSettings settingsFor(const ScratchDatabase &db, const QString &rolePassword = TestSettings::get().rolePassword)
{
    const TestSettings &s = TestSettings::get();
    return DeploymentSettings{db.serverName(), s.appUser, s.appPassword, rolePassword};
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    // Keeps the path none.ini pointing into a folder where no such file is written.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<ScratchDatabase>();
        // The path is static and outlives each data module, so it is set once here and
        // localizerStartUp has to put it back after changing it.
        TDataModule_Library::setTranslationFilePath(m_dir.filePath(QStringLiteral("none.ini")));
    }

    void settingsFromIni_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("expected");  // server, user, password, role password
        // The quotes are dropped, while the '=' signs and blanks inside them stay. The user and
        // password of the neighbouring sections must not replace u and p.
        QTest::newRow("quoted server, other sections ignored")
            << QByteArray("[host]\nuser=x\n[database]\nserver=\"host=/tmp port=5432 dbname=d\"\nuser=u\n"
                          "password=p\nrole_password=R1\n[other]\npassword=no\n")
            << QStringList{"host=/tmp port=5432 dbname=d", "u", "p", "R1"};
        // Keys that are absent come out as empty strings, here password and role password. Blanks
        // around key and value and the CR are cut: "  SERVER = svc \r" gives svc.
        QTest::newRow("comments, blanks, key case, CR LF")
            << QByteArray("; settings\r\n[Database]\r\n# none\r\n  SERVER = svc \r\nUser=u\r\n")
            << QStringList{"svc", "u", "", ""};
        // The first '=' ends the key; what follows is all value, so password=a=b;c,d gives
        // a=b;c,d.
        QTest::newRow("value keeps '=', ';' and ','")
            << QByteArray("[database]\npassword=a=b;c,d\n") << QStringList{"", "", "a=b;c,d", ""};
    }
    void settingsFromIni()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        const DeploymentSettings s = DeploymentSettings::fromIni(ini);
        // The extra parentheses keep the commas of the braced list from being taken as macro
        // arguments.
        QCOMPARE((QStringList{s.server, s.user, s.password, s.rolePassword}), expected);
    }

    void environmentOverridesTheFile()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("nemra.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[database]\nserver=from-file\nuser=file-user\npassword=file-pw\nrole_password=FILE\n");
        // Closing writes the buffered bytes out, so that load() finds the full text.
        file.close();
        qputenv("NEMRA_SETTINGS", file.fileName().toUtf8());
        qputenv("NEMRA_DB_SERVER", "from-env");
        // Removed explicitly: a value inherited from the calling environment would hide the one
        // from the file.
        qunsetenv("NEMRA_DB_USER");
        qputenv("NEMRA_DB_PASSWORD", "");  // set, though empty: wins
        qunsetenv("NEMRA_ROLE_PASSWORD");
        const DeploymentSettings s = DeploymentSettings::load();
        // Server and the empty password come from the environment, user and role password from the
        // file.
        QCOMPARE((QStringList{s.server, s.user, s.password, s.rolePassword}),
                 (QStringList{"from-env", "file-user", "", "FILE"}));
    }

    // The stored list carries the deployment settings; the own connection then runs the
    // connect sequence: role, date format, DEFAULT COMPANY (1 when missing or not a number).
    void connectSequence_data()
    {
        QTest::addColumn<QString>("defaultCompanyLine");  // empty: no such line
        QTest::addColumn<int>("company");
        QTest::newRow("stored list") << QStringLiteral("DEFAULT COMPANY=1") << 1;
        QTest::newRow("company 3") << QStringLiteral("DEFAULT COMPANY=3") << 3;
        // A comma is read as the decimal separator, so 2,0 selects company 2 and does not fall
        // back to 1.
        QTest::newRow("decimal comma") << QStringLiteral("DEFAULT COMPANY=2,0") << 2;
        QTest::newRow("missing") << QString() << 1;
        QTest::newRow("not a number") << QStringLiteral("DEFAULT COMPANY=três") << 1;
    }
    void connectSequence()
    {
        QFETCH(QString, defaultCompanyLine);
        QFETCH(int, company);
        TDataModule_Library dm(settingsFor(*m_db));
        // The list is edited before the first query because the sequence takes the company from it
        // when the connection opens.
        QStringList params = dm.Database1->params();
        QCOMPARE(params.first(), QStringLiteral("SERVER NAME=") + m_db->serverName());
        QCOMPARE(params.last(), QStringLiteral("DEFAULT COMPANY=1"));
        // Works because DEFAULT COMPANY is the last entry, as just checked. The row's line takes
        // its place; for the "missing" row nothing does.
        params.removeLast();
        if (!defaultCompanyLine.isEmpty())
            params.append(defaultCompanyLine);
        dm.Database1->setParams(params);

        // This first query opens the connection. After SET ROLE, current_user gives the role and
        // no longer the login user.
        QCOMPARE(moduleScalar(QStringLiteral("select current_user CU from dual")).toString(),
                 QStringLiteral("nemra_user"));
        QCOMPARE(dm.Database1->state(), nemra::db::Database::State::Own);
        QCOMPARE(moduleScalar(QStringLiteral("select current_setting('nemra.nls_date_format') F from dual")).toString(),
                 QStringLiteral("DD/MM/RRRR"));
        QCOMPARE(moduleScalar(QStringLiteral("select NEMRA.PKG_NEMRA.GET_EMPRESA E from dual")).toInt(), company);
    }

    // A wrong role password stops the sequence at its first statement; the error reaches
    // the query that opened the connection, without the password anywhere in it.
    void wrongRolePasswordStopsTheSequence()
    {
        // Long and conspicuous, so that finding it in an error text could not be a coincidence.
        const QString wrong = QStringLiteral("WRONGPASSWORD7777777777777777");
        TDataModule_Library dm(settingsFor(*m_db, wrong));
        try {
            moduleScalar(QStringLiteral("select 1 N from dual"));
            QFAIL("the connect sequence did not fail");
        } catch (const nemra::db::Error &e) {
            // 28P01 is PostgreSQL's code for an invalid password.
            QCOMPARE(e.sqlState(), QStringLiteral("28P01"));
            QVERIFY(!QString::fromUtf8(e.what()).contains(wrong));
            QVERIFY(!e.statement().contains(wrong));
            // The statement is still recognizable up to the point where the password would follow,
            // which also shows that the sequence stopped at SET ROLE.
            QVERIFY(e.statement().startsWith(QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY")));
        }
        // The connection stays open, without role, date format or company.
        QCOMPARE(dm.Database1->state(), nemra::db::Database::State::Own);
        // A second query on the open connection does not start the sequence again; if it did, the
        // same error would be thrown here.
        QCOMPARE(moduleScalar(QStringLiteral("select current_user CU from dual")).toString(), TestSettings::get().appUser);
        // The second argument makes current_setting return null for an unknown setting instead of
        // raising an error.
        QVERIFY(moduleScalar(QStringLiteral("select current_setting('nemra.nls_date_format', true) F from dual")).toString().isEmpty());
        // The list asks for company 1, so null proves that the company step was not reached.
        QVERIFY(moduleScalar(QStringLiteral("select NEMRA.PKG_NEMRA.GET_EMPRESA E from dual")).isNull());
    }

    void attachedConnectionRunsNoSequence()
    {
        HostConnection host(*m_db, false);
        {
            // The inner block destroys the data module while the host's connection is still in
            // scope, so the checks below see what its destructor left behind.
            TDataModule_Library dm(settingsFor(*m_db));
            // Attached before the first query, which therefore runs on the host's session and
            // opens no own connection.
            dm.Database1->attach(host.handle);
            QCOMPARE(moduleScalar(QStringLiteral("select current_user CU from dual")).toString(),
                     TestSettings::get().appUser);
            QVERIFY(moduleScalar(QStringLiteral("select NEMRA.PKG_NEMRA.GET_EMPRESA E from dual")).isNull());
        }
        // Destroying the data module only forgot the host's connection.
        QVERIFY(nemra::db::Engine::instance().isOpen(host.handle));
        // A real query, since a handle listed as open does not yet prove that the session works.
        QCOMPARE(host.scalar(QStringLiteral("select 1 N from dual")).toInt(), 1);
    }

    void setEmpresa()
    {
        TDataModule_Library dm(settingsFor(*m_db));
        // No query has run yet, so this call meets a connection still to be opened. Reading back 2
        // shows that the sequence's default of 1 does not overwrite the requested company.
        dm.SetEmpresa(2);
        QCOMPARE(moduleScalar(QStringLiteral("select NEMRA.PKG_NEMRA.GET_EMPRESA E from dual")).toInt(), 2);
        dm.SetEmpresa(3);
        QCOMPARE(moduleScalar(QStringLiteral("select NEMRA.PKG_NEMRA.GET_EMPRESA E from dual")).toInt(), 3);
    }

    // DataModuleCreate starts the localizer from the file beside the executable (here a
    // test folder): missing file no message; bad file the default error box, and the data
    // module is there all the same.
    void localizerStartUp_data()
    {
        QTest::addColumn<QByteArray>("file");  // null: no file
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("messages");
        QTest::newRow("no file") << QByteArray() << false << 0 << 0;
        // Language indexes count from 0, so the second of two languages is index 1.
        QTest::newRow("two languages: the second")
            << QByteArray("[Languages]\nCount=2\nName0=English\nName1=Português\n[Language1]\nk=v\n") << true << 1 << 0;
        QTest::newRow("one language: that one")
            << QByteArray("[Languages]\nCount=1\nName0=Português\n[Language0]\nk=v\n") << true << 0 << 0;
        // The language column is a filler where active is false, as it is not compared then.
        QTest::newRow("unreadable") << QByteArray("this is not a translation file\n") << false << 0 << 1;
    }
    void localizerStartUp()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, active);
        QFETCH(int, language);
        QFETCH(int, messages);
        // A new folder for each row, so a file written for one row cannot be found by the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
        // Tests for null, not for empty: an empty but non-null array would still create a file.
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // Has to come before createForm, during which the localizer reads the path.
        TDataModule_Library::setTranslationFilePath(path);
        nemra::ui::ServiceDoubles services;
        nemra::ui::Application app;

        TDataModule_Library *dm = nullptr;
        // createForm sets the pointer passed to it. It must be set for the unreadable file too,
        // where the error is reported by message and does not stop the creation.
        app.createForm(dm);

        QVERIFY(dm);
        QCOMPARE(dm->cxLocalizer->isActive(), active);
        if (active)
            QCOMPARE(dm->cxLocalizer->languageIndex(), language);
        QCOMPARE(services.message.count(), messages);
        TDataModule_Library::setTranslationFilePath(m_dir.filePath(QStringLiteral("none.ini")));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included in the same file, or its
// meta-object code is missing at link time.
NEMRA_TEST_MAIN(TestDataModule)
#include "tst_data_module.moc"
