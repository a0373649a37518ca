// Deployment settings and secrets, without a server: connection strings lose their password
// in every form libpq reads before they are handed over, and the hand-over lines of the host
// program carry none; a settings file without its [database] section is refused by name; the
// role password reaches the server's check exactly as the settings file holds it.
#include "NemraTest.h"
#include "common/HostSession.h"
#include "db/ConnectionParameters.h"
#include "db/ConnectionSettings.h"
#include "db/Error.h"
#include "db/OracleTranslator.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <libpq-fe.h>

using namespace nemra::db;

namespace {

const QString Secret = QStringLiteral("s3gr3d0");

// The keyword/value pairs libpq reads from a connection string (empty values left out).
QMap<QString, QString> parsed(const QString &conninfo)
{
    QMap<QString, QString> map;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!opts) {
        PQfreemem(err);
        map.insert(QStringLiteral("<error>"), QString());
        return map;
    }
    for (PQconninfoOption *o = opts; o->keyword; ++o)
        if (o->val && *o->val)
            map.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(opts);
    return map;
}

} // namespace

class TestDbSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverNameWithoutPassword_data();
    void serverNameWithoutPassword();
    void handOverLinesCarryNoPassword_data();
    void handOverLinesCarryNoPassword();
    void settingsWithoutDatabaseSectionAreRefused();
    void rolePasswordReachesTheCheckExactly_data();
    void rolePasswordReachesTheCheckExactly();
};

void TestDbSettings::serverNameWithoutPassword_data()
{
    using Map = QMap<QString, QString>;
    QTest::addColumn<QString>("server");
    QTest::addColumn<Map>("remaining");  // what libpq reads from the result; empty: nothing handed over

    QTest::newRow("keyword") << "host=/run/pg password=s3gr3d0 dbname=nemra"
                             << Map{{"host", "/run/pg"}, {"dbname", "nemra"}};
    QTest::newRow("keyword, quoted with blanks and quotes")
        << "host='/run/my pg' password='s3gr3d0 \\' x' dbname='a\\\\b'"
        << Map{{"host", "/run/my pg"}, {"dbname", "a\\b"}};
    QTest::newRow("URI user:password@") << "postgresql://ana:s3gr3d0@/nemra"
                                        << Map{{"user", "ana"}, {"dbname", "nemra"}};
    QTest::newRow("URI, password percent-encoded, with host and port")
        << "postgres://ana:s3gr%33d0@db.example:5433/nemra?sslmode=require"
        << Map{{"user", "ana"}, {"host", "db.example"}, {"port", "5433"}, {"dbname", "nemra"}, {"sslmode", "require"}};
    QTest::newRow("URI query parameter") << "postgresql:///nemra?host=/run/pg&password=s3gr3d0"
                                         << Map{{"host", "/run/pg"}, {"dbname", "nemra"}};
    QTest::newRow("URI with both forms") << "postgresql://ana:s3gr3d0@/nemra?password=s3gr3d0&application_name=x%20y"
                                         << Map{{"user", "ana"}, {"dbname", "nemra"}, {"application_name", "x y"}};
    QTest::newRow("key password") << "host=/run/pg sslpassword=s3gr3d0 sslkey=/k.pem"
                                  << Map{{"host", "/run/pg"}, {"sslkey", "/k.pem"}};
    QTest::newRow("malformed: nothing") << "host=/run/pg password='s3gr3d0" << Map{};
    QTest::newRow("malformed URI: nothing") << "postgresql://ana:s3gr3d0@/nemra?passwrd=x" << Map{};
}

void TestDbSettings::serverNameWithoutPassword()
{
    using Map = QMap<QString, QString>;
    QFETCH(QString, server);
    QFETCH(Map, remaining);
    const QString clean = ConnectionParameters::withoutPassword(server);
    QVERIFY2(!clean.contains(QStringLiteral("s3gr")), qPrintable(clean));
    QVERIFY(!clean.contains(QStringLiteral("password")));
    if (remaining.isEmpty()) {
        QVERIFY(clean.isEmpty());
        return;
    }
    QVERIFY2(!clean.contains(QStringLiteral("://")), qPrintable(clean));  // written as keyword=value
    QCOMPARE(parsed(clean), remaining);
}

void TestDbSettings::handOverLinesCarryNoPassword_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("handedOver");  // the SERVER NAME line handed over; empty: none
    QTest::newRow("no password: as written") << "host='/run/pg' port=5432 dbname=nemra"
                                             << "SERVER NAME=host='/run/pg' port=5432 dbname=nemra";
    QTest::newRow("service name") << "nemra_prod" << "SERVER NAME=nemra_prod";
    QTest::newRow("URI user:password@") << "postgresql://ana:" + Secret + "@/nemra"
                                        << "SERVER NAME=user=ana dbname=nemra";
    QTest::newRow("URI query") << "postgresql:///nemra?password=" + Secret << "SERVER NAME=dbname=nemra";
    QTest::newRow("keyword") << "host=/s password=" + Secret + " dbname=d" << "SERVER NAME=dbname=d host=/s";
    QTest::newRow("malformed") << "host=/s password='" + Secret << "";
}

void TestDbSettings::handOverLinesCarryNoPassword()
{
    QFETCH(QString, server);
    QFETCH(QString, handedOver);
    HostSettings s;
    s.server = server;
    s.user = QStringLiteral("usuario");
    s.password = Secret + QStringLiteral("x");
    s.rolePassword = Secret + QStringLiteral("y");
    HostSession session(s);
    const QStringList lines = session.handOverLines();
    for (const QString &line : lines)
        QVERIFY2(!line.contains(Secret), qPrintable(line));
    QStringList serverLines = lines.filter(QRegularExpression(QStringLiteral("^SERVER NAME=")));
    QCOMPARE(serverLines, handedOver.isEmpty() ? QStringList() : QStringList{handedOver});
    // The host's own connection still gets the whole string.
    QVERIFY(session.driverParams().contains(QStringLiteral("SERVER NAME=") + server));
}

void TestDbSettings::settingsWithoutDatabaseSectionAreRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nemra.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[host]\nlanguage=2\n; [database]\nserver=somewhere\n");
    f.close();
    try {
        ConnectionSettings::load(path);
        QFAIL("a file without [database] must be refused");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("The settings file %1 has no [database] section").arg(path));
    }
    QVERIFY_THROWS_EXCEPTION(Error, ConnectionSettings::fromIni(QByteArray()));
    try {
        ConnectionSettings::load(dir.filePath(QStringLiteral("missing.ini")));
        QFAIL("a missing file must be refused");
    } catch (const Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Cannot read the settings file ") + dir.filePath("missing.ini")),
                 qPrintable(e.message()));
    }
    // An empty section is a section: its values are empty, for the environment to give.
    const ConnectionSettings empty = ConnectionSettings::fromIni("[Database]\n");
    QVERIFY(empty.server.isEmpty() && empty.rolePassword.isEmpty());
}

void TestDbSettings::rolePasswordReachesTheCheckExactly_data()
{
    QTest::addColumn<QByteArray>("line");  // as written in [database]
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QByteArray("role_password=ABCDEFGHIJKLMNOPQRSTUVWXYZ012") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";
    QTest::newRow("trailing semicolon") << QByteArray("role_password=AB12;") << "AB12;";
    QTest::newRow("semicolons, equals, hash") << QByteArray("role_password = A;B=C#D;; ") << "A;B=C#D;;";
    QTest::newRow("INI quotes keep blanks") << QByteArray("role_password=\" AB 12 \"") << " AB 12 ";
    QTest::newRow("quotes inside the password") << QByteArray("role_password=\"\"AB12\"\"") << "\"AB12\"";
    QTest::newRow("single quotes") << QByteArray("role_password='AB12'") << "'AB12'";
    QTest::newRow("one quote") << QByteArray("role_password=\"AB12") << "\"AB12";
}

void TestDbSettings::rolePasswordReachesTheCheckExactly()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, password);
    const ConnectionSettings s = ConnectionSettings::fromIni("[database]\n" + line + "\r\n");
    QCOMPARE(s.rolePassword, password);
    // The connect sequence's statement, as the module and the host program build it.
    const Translation t = OracleTranslator::translate(QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY ") + s.rolePassword);
    QVERIFY(t.error.isEmpty());
    QCOMPARE(t.statements.size(), 2);
    QCOMPARE(t.statements.at(0).fixedValues, (QStringList{QStringLiteral("NEMRA_USER"), password}));
    QVERIFY(!t.displayText.contains(password.trimmed()));
}

NEMRA_TEST_MAIN(TestDbSettings)
#include "tst_hostapp_secrets.moc"
