// nemra-host refusal: the switch the host arms on its session (one refusal, the clock
// reading let through, gone when disarmed), and the program run end to end on a copy of the
// demo database: the module meets the refusal, lists or shows it, and leaves nothing behind.
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "db/Error.h"
#include "gui/SessionRefusal.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace nemra::test;

namespace {

// A statement on the host's connection as the module sends them; its error message, or
// an empty text when it ran.
QString attempt(HostConnection &host, const QString &sql)
{
    try {
        host.scalar(sql);
    } catch (const nemra::db::Error &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestHostRefusal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSwitchRefusesOnce()
    {
        ScratchDatabase db;
        HostConnection host(db);
        PgConnection other(db.appConninfo());
        other.exec(QStringLiteral("SET search_path = compat, pg_catalog, public"));
        SessionRefusal refusal(QStringLiteral("TestHost"), host.handle);

        const QString message = refusal.armAccounting(1, 3);
        QVERIFY2(message.startsWith(QStringLiteral("ORA-20999: CTB_ONLINE")), qPrintable(message));
        QCOMPARE(refusal.pendingFindings(), 3);
        QVERIFY(!refusal.fired());

        // The clock reading passes; the next statement on dual meets the refusal, once;
        // another session never sees the switch.
        QCOMPARE(attempt(host, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")), QString());
        QString otherFailure;
        QVERIFY2(other.tryExec(QStringLiteral("select session_user from dual"), &otherFailure), qPrintable(otherFailure));
        QCOMPARE(attempt(host, QStringLiteral("select user \"USER\" from dual")), message);
        QVERIFY(refusal.fired());
        QCOMPARE(attempt(host, QStringLiteral("select user \"USER\" from dual")), QString());

        refusal.armError(QStringLiteral("ORA-20001: Segunda recusa."));
        QVERIFY(!refusal.fired());
        QCOMPARE(attempt(host, QStringLiteral("select 1 N from dual")), QStringLiteral("ORA-20001: Segunda recusa."));

        refusal.armError(QStringLiteral("ORA-20001: Desarmada."));
        refusal.disarm();
        QCOMPARE(attempt(host, QStringLiteral("select 1 N from dual")), QString());
        QCOMPARE(host.scalar(QStringLiteral("select count(*) N from pg_class where relname = 'dual' "
                                            "and relnamespace = pg_my_temp_schema()"))
                     .toInt(),
                 0);
    }

    void programRunsEndToEnd_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("accounting refusal") << QStringList{QStringLiteral("--findings"), QStringLiteral("4")};
        QTest::newRow("ordinary error") << QStringList{QStringLiteral("--error")};
    }
    void programRunsEndToEnd()
    {
        QFETCH(QStringList, arguments);
        ScratchDatabase db(true);
        const TestSettings &s = TestSettings::get();
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("nemra.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(QStringLiteral("[database]\nserver=\"%1\"\nuser=%2\npassword=%3\nrole_password=%4\n"
                                   "[host]\ndefault_company=1\n")
                        .arg(db.serverName(), s.appUser, s.appPassword, s.rolePassword)
                        .toUtf8());
        }
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char *v : {"NEMRA_DB_SERVER", "NEMRA_DB_USER", "NEMRA_DB_PASSWORD", "NEMRA_ROLE_PASSWORD"})
            env.remove(QLatin1String(v));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(NEMRA_HOST_PROGRAM),
                      QStringList{QStringLiteral("--settings"), ini, QStringLiteral("--screenshot"), shot,
                                  QStringLiteral("refusal")} + arguments);
        QVERIFY(program.waitForFinished(60000));
        const QString output = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("the refusal reached the module; inconsistency rows left in the "
                                                "session: 0; pending findings: 0")),
                 qPrintable(output));
        QVERIFY(!output.contains(s.appPassword));
        QVERIFY(!QImage(shot).isNull());
    }
};

NEMRA_TEST_MAIN(TestHostRefusal)
#include "tst_hostapp_refusal.moc"
