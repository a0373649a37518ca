/*
 * Turns NAME=value lines into the keyword and value pairs that libpq connects with, and makes a
 * server name showable by dropping its passwords. The server entry is either a connection string,
 * which libpq itself parses, or a plain name passed on as a service. Its settings go in first, so
 * the separate user and password lines replace them, and the session's own settings are merged
 * last. Nothing here opens a connection or keeps state between calls.
 */
#include "ConnectionParameters.h"

#include "Error.h"

#include <libpq-fe.h>

namespace nemra::db {

// The first matching line wins, and names match in any case. Only the name is trimmed and the
// split is at the first equals sign, so "PASSWORD= a=b" gives " a=b" with its leading blank. A
// missing name gives a null string.
QString ConnectionParameters::lineValue(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString(QLatin1String("")) : line.mid(eq + 1);
    }
    return QString();
}

bool ConnectionParameters::isConnectionString(const QString &serverName)
{
    const QString s = serverName.trimmed();
    return s.contains(QLatin1Char('=')) || s.startsWith(QLatin1String("postgres://")) ||
           s.startsWith(QLatin1String("postgresql://"));
}

namespace {

bool isSecret(const char *keyword)
{
    return qstrcmp(keyword, "password") == 0 || qstrcmp(keyword, "sslpassword") == 0;
}

// A value as libpq's keyword=value syntax reads it: quoted when empty or holding a blank,
// an equals sign, a quote or a backslash.
QString conninfoValue(const QString &value)
{
    bool plain = !value.isEmpty();
    for (const QChar c : value)
        plain = plain && !c.isSpace() && c != QLatin1Char('=') && c != QLatin1Char('\'') && c != QLatin1Char('\\');
    if (plain)
        return value;
    QString quoted = value;
    // Backslashes must be doubled before quotes are escaped: it's becomes 'it\'s', while the other
    // order would double the backslash just added and leave the quote bare.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// Text that cannot be parsed gives a null string, since a password could not be told apart in it.
// Without a secret the name comes back untouched; with one it is rebuilt as keyword=value pairs,
// even if it was a URI.
QString ConnectionParameters::withoutPassword(const QString &serverName)
{
    if (!isConnectionString(serverName))
        return serverName;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(serverName.trimmed().toUtf8().constData(), &err);
    if (!opts) {
        PQfreemem(err);
        return QString();
    }
    bool hadSecret = false;
    QStringList pairs;
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (isSecret(o->keyword)) {
            hadSecret = true;
            continue;
        }
        pairs << QString::fromUtf8(o->keyword) + QLatin1Char('=') + conninfoValue(QString::fromUtf8(o->val));
    }
    PQconninfoFree(opts);
    return hadSecret ? pairs.join(QLatin1Char(' ')) : serverName;
}

QString ConnectionParameters::sessionOptions()
{
    return QStringLiteral("-c search_path=compat,pg_catalog,public -c DateStyle=ISO,DMY "
                          "-c standard_conforming_strings=on -c IntervalStyle=postgres");
}

ConnectionParameters::Pairs ConnectionParameters::fromLines(const QStringList &lines)
{
    Pairs pairs;
    // Replaces an existing key in place, so each keyword occurs once and the latest call wins.
    auto set = [&pairs](const QString &key, const QString &value) {
        for (auto &p : pairs)
            if (p.first == key) {
                p.second = value;
                return;
            }
        pairs.append({key, value});
    };

    const QString server = lineValue(lines, QStringLiteral("SERVER NAME")).trimmed();
    if (!server.isEmpty()) {
        if (isConnectionString(server)) {
            char *err = nullptr;
            PQconninfoOption *opts = PQconninfoParse(server.toUtf8().constData(), &err);
            if (!opts) {
                // libpq's message quotes the malformed part, which may be a piece of a
                // password: only say that the string is malformed.
                PQfreemem(err);
                throw Error(QStringLiteral("SERVER NAME is not a valid connection string"), QStringLiteral("08001"));
            }
            // Empty values are skipped, which leaves those keywords to libpq's defaults.
            for (PQconninfoOption *o = opts; o->keyword; ++o)
                if (o->val && *o->val)
                    set(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
            PQconninfoFree(opts);
        } else {
            set(QStringLiteral("service"), server);
        }
    }
    const QString user = lineValue(lines, QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        set(QStringLiteral("user"), user);
    const QString password = lineValue(lines, QStringLiteral("PASSWORD"));
    if (!password.isEmpty())
        set(QStringLiteral("password"), password);

    set(QStringLiteral("client_encoding"), QStringLiteral("UTF8"));
    // The server applies options from left to right, so the caller's come first and the session's
    // settings win where both set the same one.
    QString options = sessionOptions();
    for (const auto &p : pairs)
        if (p.first == QLatin1String("options") && !p.second.trimmed().isEmpty())
            options = p.second.trimmed() + QLatin1Char(' ') + options;
    set(QStringLiteral("options"), options);
    bool named = false;
    for (const auto &p : pairs)
        named = named || p.first == QLatin1String("application_name");
    // The fallback name is added only when the connection string names no application.
    if (!named)
        set(QStringLiteral("fallback_application_name"), QStringLiteral("nemra"));
    return pairs;
}

} // namespace nemra::db
