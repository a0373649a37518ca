/*
 * Connects tests to a PostgreSQL cluster described by an INI file and hands out throw-away copies
 * of a prepared database. The settings are read once and turned into quoted libpq connection
 * strings, which PgConnection opens. ScratchDatabase creates and drops its copy through
 * short-lived connections to the postgres database, and keeps a separate one for work inside the
 * copy.
 */
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <libpq-fe.h>
#include <stdexcept>

namespace nemra::test {

namespace {

// Backslashes must be doubled before quotes are escaped, or the backslash added for a quote would
// be doubled too. For example a'b\c becomes 'a\'b\\c'.
QString quoteConnValue(const QString &v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

} // namespace

const TestSettings &TestSettings::get()
{
    // The static local is initialised by the first caller only; later calls return the same object
    // without touching the file.
    static const TestSettings settings = [] {
        const QString path = qEnvironmentVariable("NEMRA_TEST_SETTINGS");
        if (path.isEmpty() || !QFile::exists(path)) {
            std::fprintf(stderr, "NEMRA_TEST_SETTINGS is not set or missing: run the tests through ./run test\n");
            std::exit(2);
        }
        QSettings ini(path, QSettings::IniFormat);
        TestSettings s;
        s.socketDir = ini.value("cluster/socket_dir").toString();
        s.port = ini.value("cluster/port", 5432).toInt();
        s.adminUser = ini.value("admin/user").toString();
        s.adminPassword = ini.value("admin/password").toString();
        s.appUser = ini.value("app/user").toString();
        s.appPassword = ini.value("app/password").toString();
        s.rolePassword = ini.value("app/role_password").toString();
        s.templateDb = ini.value("databases/template").toString();
        s.demoDb = ini.value("databases/demo").toString();
        return s;
    }();
    return settings;
}

QString TestSettings::serverName(const QString &dbname) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3").arg(quoteConnValue(socketDir)).arg(port).arg(quoteConnValue(dbname));
}

QString TestSettings::conninfo(const QString &dbname, const QString &user, const QString &password) const
{
    // The two-argument arg() fills both markers in one pass, so a password containing %1 is left
    // as it is.
    return serverName(dbname) + QStringLiteral(" user=%1 password=%2").arg(quoteConnValue(user), quoteConnValue(password));
}

PgConnection::PgConnection(const QString &conninfo)
{
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    // libpq hands back a connection object even when connecting fails. The message lives in that
    // object, so it is copied before PQfinish, and the release happens here because the destructor
    // does not run when a constructor throws.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        fail(QStringLiteral("cannot connect to the test database: ") + msg);
    }
    PQsetClientEncoding(m_conn, "UTF8");
    PQclear(PQexec(m_conn, "SET client_min_messages = warning"));
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool PgConnection::tryExec(const QString &sql, QString *error)
{
    PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    // An empty query counts as success, so SQL text holding nothing but comments passes.
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
    if (error)
        *error = ok ? QString() : QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

void PgConnection::exec(const QString &sql)
{
    QString error;
    if (!tryExec(sql, &error))
        fail(QStringLiteral("SQL failed: ") + error + QStringLiteral("\n  in: ") + sql.left(400));
}

QList<QVariantList> PgConnection::rows(const QString &sql, const QStringList &params)
{
    QList<QByteArray> values;
    QList<const char *> ptrs;
    for (const QString &p : params) {
        values.append(p.toUtf8());
    }
    // The pointers borrow the bytes held in values, which must stay unchanged until PQexecParams
    // returns. A null QString is sent as SQL NULL, an empty but non-null one as empty text.
    for (int i = 0; i < params.size(); ++i)
        ptrs.append(params.at(i).isNull() ? nullptr : values.at(i).constData());
    PGresult *r = PQexecParams(m_conn, sql.toUtf8().constData(), int(ptrs.size()), nullptr,
                               ptrs.isEmpty() ? nullptr : ptrs.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    // Commands that return no rows are accepted as well and give an empty list, which lets
    // grantOnlyCompanies run its DELETE and INSERT through here.
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        fail(QStringLiteral("SQL failed: ") + msg + QStringLiteral("\n  in: ") + sql.left(400));
    }
    QList<QVariantList> out;
    const int n = PQntuples(r), m = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        QVariantList row;
        for (int j = 0; j < m; ++j)
            row.append(PQgetisnull(r, i, j) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(r, i, j))));
        out.append(row);
    }
    PQclear(r);
    return out;
}

QVariant PgConnection::scalar(const QString &sql, const QStringList &params)
{
    const auto r = rows(sql, params);
    // An SQL NULL in the first cell also ends up as an invalid QVariant, so callers cannot tell it
    // from a missing row.
    if (r.isEmpty() || r.first().isEmpty())
        return {};
    return r.first().first();
}

ScratchDatabase::ScratchDatabase(bool fromDemo)
{
    static QAtomicInt counter;
    const TestSettings &s = TestSettings::get();
    // Process id, per-process counter and random number keep parallel tests apart, as in
    // t_4321_0_98765. The result needs no quoting as an SQL identifier.
    m_name = QStringLiteral("t_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddOrdered(1))
                 .arg(QRandomGenerator::global()->bounded(1000000));
    PgConnection server(s.adminConninfo(QStringLiteral("postgres")));
    const QString source = fromDemo ? s.demoDb : s.templateDb;
    // A copy needs the source to be idle; another test may be copying it right now.
    QString error;
    // Only a busy source is retried: 50 attempts with 200 ms pauses wait about 10 seconds in all.
    // Any other error ends the loop at once and is thrown below.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (server.tryExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, source), &error))
            return;
        if (!error.contains(QLatin1String("being accessed by other users")))
            break;
        struct timespec ts{0, 200 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    fail(QStringLiteral("cannot create scratch database: ") + error);
}

ScratchDatabase::~ScratchDatabase()
{
    // Our own session is closed first; FORCE then ends those still connected to the copy, which
    // would otherwise block the drop.
    delete m_admin;
    m_admin = nullptr;
    try {
        PgConnection server(TestSettings::get().adminConninfo(QStringLiteral("postgres")));
        server.tryExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (...) {
        // The cluster is throw-away; a database left behind is dropped with it.
    }
}

PgConnection &ScratchDatabase::admin()
{
    if (!m_admin)
        m_admin = new PgConnection(adminConninfo());
    return *m_admin;
}

void ScratchDatabase::execFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + path);
    // The whole file goes to the server as one query string, so unless it has its own transaction
    // commands, an error rolls all of it back.
    admin().exec(QString::fromUtf8(f.readAll()));
}

void grantOnlyCompanies(PgConnection &admin, const QString &user, const QList<int> &companies)
{
    // Old rows go first, so an empty company list leaves the user with none.
    admin.rows(QStringLiteral("DELETE FROM nemra.usuario_empresa WHERE usuario = $1"), {user});
    for (int company : companies)
        admin.rows(QStringLiteral("INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa) VALUES ($1, $2)"),
                   {user, QString::number(company)});
}

} // namespace nemra::test
