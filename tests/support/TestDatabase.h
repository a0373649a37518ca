#pragma once
// Access to the private PostgreSQL cluster that ./run starts for the tests.
//
// ./run exports NEMRA_TEST_SETTINGS, the path of an INI file with the socket
// directory, the admin login, the application login (and the role password) and the
// names of the template database (server/ loaded) and the demo database (server/ and
// server/demo loaded). Tests never build their own server.
//
// ScratchDatabase gives each test its own copy of the template database, so tests can
// write fixtures freely and run in parallel; the copy is dropped when it goes away.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct pg_conn;

namespace nemra::test {

struct TestSettings
{
    QString socketDir;
    int port = 5432;
    QString adminUser, adminPassword;
    QString appUser, appPassword, rolePassword;
    QString templateDb, demoDb;

    // Reads NEMRA_TEST_SETTINGS once; aborts the test run with a clear message when the
    // variable is missing (the SQL tests must run through ./run test).
    static const TestSettings &get();

    // The server part of a libpq connection string for a database (host, port, dbname;
    // values quoted, no login): what the engine's "SERVER NAME" parameter holds.
    QString serverName(const QString &dbname) const;
    // A libpq connection string (keyword=value, values quoted) for a database and login.
    QString conninfo(const QString &dbname, const QString &user, const QString &password) const;
    QString adminConninfo(const QString &dbname) const { return conninfo(dbname, adminUser, adminPassword); }
    QString appConninfo(const QString &dbname) const { return conninfo(dbname, appUser, appPassword); }
};

// A plain libpq connection for fixtures and checks; every failure is a test failure
// (it throws std::runtime_error with the server's message, which QtTest reports).
class PgConnection
{
public:
    explicit PgConnection(const QString &conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs one or more statements (simple protocol); throws on error.
    void exec(const QString &sql);
    // Runs a query with text parameters ($1, $2, ...); returns all rows as text (null: invalid QVariant).
    QList<QVariantList> rows(const QString &sql, const QStringList &params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QStringList &params = {});
    // The error message of the last statement tried with tryExec, empty when it succeeded.
    bool tryExec(const QString &sql, QString *error = nullptr);
    pg_conn *raw() const { return m_conn; }

private:
    pg_conn *m_conn = nullptr;
};

class ScratchDatabase
{
public:
    // Copies the template database (or the demo database when fromDemo is true).
    explicit ScratchDatabase(bool fromDemo = false);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    const QString &name() const { return m_name; }
    // The engine's "SERVER NAME" of this database (no login).
    QString serverName() const { return TestSettings::get().serverName(m_name); }
    QString adminConninfo() const { return TestSettings::get().adminConninfo(m_name); }
    QString appConninfo() const { return TestSettings::get().appConninfo(m_name); }

    // Admin connection to this database, opened on first use.
    PgConnection &admin();
    // Runs a file of plain SQL (no psql meta-commands) as admin.
    void execFile(const QString &path);

private:
    QString m_name;
    PgConnection *m_admin = nullptr;
};

// The login sees exactly `companies`: its rows in nemra.usuario_empresa (the server scripts
// give the application login row 0, every company) replaced by these.
void grantOnlyCompanies(PgConnection &admin, const QString &user, const QList<int> &companies);

} // namespace nemra::test
