// nemra-host: its settings, the session it hands over (no password in any row), and the
// program run end to end on a copy of the demo database.
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "common/HostSession.h"
#include "common/HostSettings.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

using namespace nemra::test;


namespace {

// Follows the host's settings through each layer: ini text becomes a HostSettings, a HostSession
// turns that into NAME=value lines, those lines are read back as rows of a database, and at the
// end the built program runs as a child process on a settings file. The two tests that connect get
// their server and passwords from settingsFor(), which leaves language and company at their
// defaults, so a test sets these itself. Lines, rows and program output are all searched for the
// passwords.
HostSettings settingsFor(const ScratchDatabase &db)
{
    const TestSettings &s = TestSettings::get();
    HostSettings h;
    h.server = db.serverName();
    h.user = s.appUser;
    h.password = s.appPassword;
    h.rolePassword = s.rolePassword;
    return h;
}

} // namespace

class TestHostApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("expected");  // server, user, password, role, language, company
        // The quotes around the server belong to the ini syntax: they let the value hold spaces
        // and an equals sign, and the expected text comes out without them.
        QTest::newRow("database only: language and company 1")
            << QByteArray("[database]\nserver=\"host=/s dbname=d\"\nuser=u\npassword=p\nrole_password=R\n")
            << QStringList{"host=/s dbname=d", "u", "p", "R", "1", "1"};
        // user stands in both sections and the one under [database] must win, so "u" is expected.
        // Keys that are absent come out as empty strings, except language and company, which the
        // row above shows falling back to 1.
        QTest::newRow("host section")
            << QByteArray("[database]\nuser=u\n[host]\nlanguage=2\ndefault_company=3\nuser=ignored\n")
            << QStringList{"", "u", "", "", "2", "3"};
    }
    void settings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        const HostSettings s = HostSettings::fromIni(ini);
        // The fields must be listed in the order of the "expected" column, because the lists are
        // compared position by position.
        QCOMPARE((QStringList{s.server, s.user, s.password, s.rolePassword, s.language, s.defaultCompany}), expected);
    }

    void handOverLines_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("names");
        // The names are compared as an ordered list, so the driver lines must follow SERVER NAME
        // in exactly this order.
        const QStringList driver{"NET PROTOCOL", "OPEN MODE", "SQLPASSTHRU MODE", "ENABLE BCD"};
        QTest::newRow("server handed over") << QStringLiteral("host=/s dbname=d")
                                            << QStringList{"LANGUAGE", "DEFAULT COMPANY", "SERVER NAME"} + driver;
        // The password inside the server string is the same word that handOverLines() sets as the
        // session's password, so one search there catches a leak from either place.
        QTest::newRow("server handed over without its password")
            << QStringLiteral("host=/s password=segredo dbname=d")
            << QStringList{"LANGUAGE", "DEFAULT COMPANY", "SERVER NAME"} + driver;
    }
    void handOverLines()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, names);
        HostSettings s;
        s.server = server;
        s.user = QStringLiteral("usuario");
        s.password = QStringLiteral("segredo");
        s.language = QStringLiteral("2");
        // The session is never opened here: the lines must come from the settings alone, without a
        // connection.
        HostSession session(s);
        QStringList got;
        for (const QString &line : session.handOverLines()) {
            QVERIFY(!line.contains(QStringLiteral("segredo")));
            // Cuts at the first equals sign, since a value may hold more of them: "SERVER
            // NAME=host=/s dbname=d" gives "SERVER NAME".
            got.append(line.section(QLatin1Char('='), 0, 0));
        }
        QCOMPARE(got, names);
        QCOMPARE(session.handOverLines().first(), QStringLiteral("LANGUAGE=2"));
    }

    // The host's connect sequence, then the rows of its session, in order, without a
    // password anywhere.
    void sessionWritesTheHandOverRows()
    {
        ScratchDatabase db;
        HostSettings s = settingsFor(db);
        s.defaultCompany = QStringLiteral("2");
        HostSession session(s);
        session.open();
        session.writeHandOver();

        nemra::db::Query q;
        // Reads through the connection that open() set up under this name, so the query sees the
        // role and company of that same session.
        q.setDatabaseName(HostSession::databaseName());
        q.setSql({QStringLiteral("select name, c_value, current_user CU, NEMRA.PKG_NEMRA.GET_EMPRESA E"),
                  QStringLiteral("from nemra.nemra_session order by n_value")});
        q.open();
        // In PostgreSQL current_user follows the role in effect, not the login name, so this shows
        // that the session has switched to the application's role.
        QCOMPARE(q.fieldByName(QStringLiteral("CU"))->asString(), QStringLiteral("nemra_user"));
        QCOMPARE(q.fieldByName(QStringLiteral("E"))->asInteger(), 2);
        QStringList lines;
        for (q.first(); !q.eof(); q.next()) {
            const QString value = q.fieldByName(QStringLiteral("C_VALUE"))->asString();
            // Any text contains the empty string, so these checks need both test passwords to be
            // non-empty.
            QVERIFY(!value.contains(s.password));
            QVERIFY(!value.contains(s.rolePassword));
            lines.append(q.fieldByName(QStringLiteral("NAME"))->asString() + QLatin1Char('=') + value);
        }
        QStringList expected;
        for (const QString &line : session.handOverLines())
            expected.append(QStringLiteral("*BDE*") + line);
        QCOMPARE(lines, expected);
        // The comparison above takes its expected side from handOverLines() itself. These literal
        // rows pin the order and the values independently of it.
        QCOMPARE(lines.mid(0, 3), (QStringList{"*BDE*LANGUAGE=1", "*BDE*DEFAULT COMPANY=2",
                                               QStringLiteral("*BDE*SERVER NAME=") + s.server}));
    }

    // The whole chain: settings, connection, hand-over, dlopen, DBSync, the report window,
    // a screenshot, LibExit and dlclose.
    void hostRunsEndToEnd_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("modeless") << QStringLiteral("--modeless");
        QTest::newRow("modal") << QStringLiteral("--modal");
    }
    void hostRunsEndToEnd()
    {
        QFETCH(QString, mode);
        ScratchDatabase db(true);
        const HostSettings s = settingsFor(db);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("nemra.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Narrowed to the owner before the write, so the passwords never lie in a file with
            // wider permissions.
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // The four-argument arg() fills all places in one pass, so a percent sign within a
            // password is not taken for another placeholder.
            f.write(QStringLiteral("[database]\nserver=\"%1\"\nuser=%2\npassword=%3\nrole_password=%4\n"
                                   "[host]\ndefault_company=2\n")
                        .arg(s.server, s.user, s.password, s.rolePassword)
                        .toUtf8());
        }
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Variables inherited from the developer's shell could supply a connection in place of the
        // ini file, which would leave the settings file untested.
        for (const char *v : {"NEMRA_DB_SERVER", "NEMRA_DB_USER", "NEMRA_DB_PASSWORD", "NEMRA_ROLE_PASSWORD"})
            env.remove(QLatin1String(v));
        host.setProcessEnvironment(env);
        // The global options must come before the command word "report"; the mode after it is the
        // command's own argument.
        host.start(QStringLiteral(NEMRA_HOST_PROGRAM),
                   {QStringLiteral("--settings"), ini, QStringLiteral("--screenshot"), shot, QStringLiteral("report"), mode});
        QVERIFY(host.waitForFinished(60000));
        const QByteArray output = host.readAllStandardOutput() + host.readAllStandardError();
        // The exit code means something only after a normal exit, so both are checked, and the
        // program's own output becomes the failure message.
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, output.constData());
        QVERIFY(!output.contains(s.password.toUtf8()));
        QVERIFY(!output.contains(s.rolePassword.toUtf8()));

        const QImage picture(shot);
        QVERIFY(!picture.isNull());
        // The report window's white tool-bar strip is in the picture, over the backdrop.
        QSet<QRgb> colours;
        // Looks at every fourth pixel in both directions, one in sixteen, which is enough to find
        // areas of colour but could miss a thin line.
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                colours.insert(picture.pixel(x, y));
        QVERIFY(colours.contains(qRgb(255, 255, 255)));
        // A blank or evenly filled picture has a single colour, so more than three are asked for
        // besides finding white.
        QVERIFY(colours.size() > 3);
    }
};

NEMRA_TEST_MAIN(TestHostApp)
#include "tst_hostapp.moc"
