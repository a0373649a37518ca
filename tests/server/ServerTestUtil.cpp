/*
 * Sends single statements through libpq and turns each result into an Outcome; enabling the role
 * builds on that and throws when the password check fails, so a test cannot go on without the
 * role.
 */
#include "ServerTestUtil.h"

#include <libpq-fe.h>
#include <stdexcept>

namespace nemra::test::server {

Outcome run(PgConnection &conn, const QString &sql, const QStringList &params)
{
    QList<QByteArray> values;
    for (const QString &p : params)
        values.append(p.toUtf8());
    // Points into values, which must stay unchanged until the call returns. A null QString is sent
    // as SQL NULL, an empty one as empty text.
    QList<const char *> ptrs;
    for (int i = 0; i < params.size(); ++i)
        ptrs.append(params.at(i).isNull() ? nullptr : values.at(i).constData());
    PGresult *r = PQexecParams(conn.raw(), sql.toUtf8().constData(), int(ptrs.size()), nullptr,
                               ptrs.isEmpty() ? nullptr : ptrs.data(), nullptr, nullptr, 0);
    Outcome out;
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    out.ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!out.ok) {
        const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const char *primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        out.sqlState = QString::fromUtf8(state ? state : "");
        out.message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn.raw())).trimmed();
    }
    // The error fields point into the result, so they are copied before this; PQclear accepts
    // null.
    PQclear(r);
    return out;
}

void enableRole(PgConnection &conn)
{
    const Outcome o = run(conn, QStringLiteral("SELECT nemra.habilita_papel($1, $2)"),
                          {QStringLiteral("NEMRA_USER"), TestSettings::get().rolePassword});
    if (!o.ok)
        throw std::runtime_error(("cannot enable NEMRA_USER: " + o.message).toStdString());
    conn.exec(QStringLiteral("SET ROLE nemra_user"));
}

QString serverDir()
{
    return QStringLiteral(NEMRA_SOURCE_DIR "/server");
}

} // namespace nemra::test::server
