#include "Connection.h"

#include "Error.h"
#include "OracleTranslator.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace nemra::db {

namespace {

// Type OIDs of the PostgreSQL catalogue (stable across versions).
enum : Oid {
    BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
    TextOid = 25, OidOid = 26, Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043,
    DateOid = 1082, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

void ignoreNotice(void *, const char *) {}

FieldType fieldType(Oid oid)
{
    switch (oid) {
    case BoolOid:
        return FieldType::Boolean;
    case ByteaOid:
        return FieldType::Blob;
    case Int8Oid: case Int2Oid: case Int4Oid: case OidOid: case Float4Oid: case Float8Oid: case NumericOid:
        return FieldType::Float;
    case DateOid: case TimestampOid: case TimestampTzOid:
        return FieldType::DateTime;
    default:
        return FieldType::String;
    }
}

double parseNumber(const char *text, int length)
{
    // Large results convert millions of values: read the server's C-locale text in place.
    double value = 0;
    const auto [end, ec] = std::from_chars(text, text + length, value);
    if (ec == std::errc() && end == text + length)
        return value;
    const QByteArray s(text, length);
    if (s == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (s == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return s.toDouble();
}

// ISO output (DateStyle ISO): "2024-01-31 23:00:00[.ffffff][+03[:30]][ BC]". A time zone,
// when present, is the session's own: the wall-clock part is what the module shows.
int digitsAt(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QVariant parseTimestamp(const char *text, int length)
{
    // The usual shapes, "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss", read in place.
    if ((length == 10 || length == 19) && text[4] == '-' && text[7] == '-'
        && (length == 10 || (text[10] == ' ' && text[13] == ':' && text[16] == ':'))) {
        const int y = digitsAt(text, 4), mo = digitsAt(text + 5, 2), d = digitsAt(text + 8, 2);
        const int h = length == 19 ? digitsAt(text + 11, 2) : 0;
        const int mi = length == 19 ? digitsAt(text + 14, 2) : 0;
        const int se = length == 19 ? digitsAt(text + 17, 2) : 0;
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && se >= 0)
            return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, se)));
    }
    const QString s = QString::fromLatin1(text, length);
    if (s.size() < 10 || s.endsWith(QLatin1String(" BC")) || s.contains(QLatin1String("infinity")))
        return QVariant(QDateTime());
    const QDate date(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    QTime time(0, 0);
    if (s.size() >= 19) {
        int ms = 0;
        if (s.size() > 20 && s.at(19) == QLatin1Char('.')) {
            int k = 20;
            QString frac;
            while (k < s.size() && s.at(k).isDigit())
                frac += s.at(k++);
            ms = (frac + QLatin1String("000")).left(3).toInt();
        }
        time = QTime(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt(), ms);
    }
    return QVariant(QDateTime(date, time));
}

QVariant convertValue(FieldType type, Oid oid, const char *text, int length)
{
    switch (type) {
    case FieldType::Float:
        return QVariant(parseNumber(text, length));
    case FieldType::Boolean:
        return QVariant(text[0] == 't');
    case FieldType::DateTime:
        return parseTimestamp(text, length);
    case FieldType::Blob: {
        size_t n = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &n);
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default: {
        // Oracle reads an empty text as null.
        if (length == 0)
            return QVariant();
        Q_UNUSED(oid);
        return QVariant(QString::fromUtf8(text, length));
    }
    }
}

QString resultField(const PGresult *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

} // namespace

Connection::Connection(const ConnectionParameters::Pairs &parameters)
{
    std::vector<QByteArray> keys, values;
    for (const auto &p : parameters) {
        keys.push_back(p.first.toUtf8());
        values.push_back(p.second.toUtf8());
    }
    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    m_conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (!m_conn)
        throw Error(QStringLiteral("out of memory opening a database connection"), QStringLiteral("08001"));
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw Error(message, QStringLiteral("08001"));
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
}

Connection::~Connection()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool Connection::isAlive() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

int Connection::backendPid() const
{
    return m_conn ? PQbackendPID(m_conn) : 0;
}

QString Connection::columnName(const QString &postgresName)
{
    for (const QChar c : postgresName)
        if (c.isUpper())
            return postgresName;
    QString upper = postgresName;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
}

void Connection::fail(PGresult *result, const QString &statementForErrors)
{
    QString message, state;
    if (result) {
        message = resultField(result, PG_DIAG_MESSAGE_PRIMARY);
        state = resultField(result, PG_DIAG_SQLSTATE);
        if (message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("database statement failed");
    if (state.isEmpty() && PQstatus(m_conn) != CONNECTION_OK)
        state = QStringLiteral("08006");  // connection failure: libpq gives no SQLSTATE of its own
    throw Error(message, state, statementForErrors);
}

ResultSet Connection::runOne(const QString &sql, const QList<QByteArray> &values, const QList<bool> &nulls,
                             const QList<unsigned int> &types, const QString &statementForErrors)
{
    const QByteArray text = sql.toUtf8();
    const int n = int(values.size());
    std::vector<const char *> ptrs(static_cast<size_t>(n));
    std::vector<Oid> oids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ptrs[size_t(i)] = nulls.at(i) ? nullptr : values.at(i).constData();
        oids[size_t(i)] = types.at(i);
    }
    PGresult *r = PQexecParams(m_conn, text.constData(), n, n ? oids.data() : nullptr, n ? ptrs.data() : nullptr,
                               nullptr, nullptr, 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        fail(r, statementForErrors);

    ResultSet rs;
    rs.hasRows = status == PGRES_TUPLES_OK;
    const char *affected = PQcmdTuples(r);
    rs.rowsAffected = (affected && *affected) ? QByteArray(affected).toLongLong() : 0;
    if (rs.hasRows) {
        const int columns = PQnfields(r), rows = PQntuples(r);
        QVector<Oid> columnOids(columns);
        for (int c = 0; c < columns; ++c) {
            ResultSet::Column col;
            col.name = columnName(QString::fromUtf8(PQfname(r, c)));
            columnOids[c] = PQftype(r, c);
            col.type = fieldType(columnOids[c]);
            const int mod = PQfmod(r, c);
            if ((columnOids[c] == VarcharOid || columnOids[c] == BpcharOid) && mod > 4)
                col.size = mod - 4;
            rs.columns.append(col);
        }
        rs.rows.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            QVector<QVariant> values(columns);
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(r, row, c))
                    values[c] = convertValue(rs.columns.at(c).type, columnOids[c], PQgetvalue(r, row, c),
                                             PQgetlength(r, row, c));
            rs.rows.append(values);
        }
        if (rs.rowsAffected == 0)
            rs.rowsAffected = rows;
    }
    PQclear(r);
    return rs;
}

void Connection::runControl(const char *sql, const QString &statementForErrors)
{
    PGresult *r = PQexec(m_conn, sql);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, statementForErrors);
    PQclear(r);
}

ResultSet Connection::execute(const QString &postgresSql)
{
    return runOne(postgresSql, {}, {}, {}, postgresSql);
}

ResultSet Connection::execute(const Translation &translation, const QList<Param> &values,
                              const QString &statementForErrors)
{
    if (!translation.error.isEmpty())
        throw Error(translation.error, QStringLiteral("42601"), statementForErrors);
    if (!m_conn)
        throw Error(QStringLiteral("no connection to the server"), QStringLiteral("08003"), statementForErrors);

    // Typed values for each statement, by bind name.
    auto bind = [&](const TranslatedStatement &s, QList<QByteArray> &bytes, QList<bool> &nulls,
                    QList<unsigned int> &types) {
        if (!s.fixedValues.isEmpty()) {
            for (const QString &v : s.fixedValues) {
                bytes.append(v.toUtf8());
                nulls.append(false);
                types.append(TextOid);
            }
            return;
        }
        for (const QString &name : s.bindNames) {
            const Param *p = nullptr;
            for (const Param &candidate : values)
                if (candidate.name().compare(name, Qt::CaseInsensitive) == 0) {
                    p = &candidate;
                    break;
                }
            if (!p || p->type() == ParamType::Unknown)
                throw Error(QStringLiteral("No value for parameter '%1'").arg(name), QString(), statementForErrors);
            switch (p->type()) {
            case ParamType::Float: {
                const double d = p->value().toDouble();
                types.append(NumericOid);
                if (std::isnan(d))
                    bytes.append("NaN");
                else if (std::isinf(d))
                    bytes.append(d > 0 ? "Infinity" : "-Infinity");
                else
                    bytes.append(QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1());
                break;
            }
            case ParamType::String:
                types.append(TextOid);
                bytes.append(p->value().toString().toUtf8());
                break;
            case ParamType::Date: {
                types.append(TimestampOid);
                const QDateTime dt = p->value().toDateTime();
                bytes.append(dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1() : QByteArray());
                break;
            }
            case ParamType::Unknown:
                break;
            }
            const bool isNull = p->isNull() || (p->type() == ParamType::String && p->value().toString().isEmpty()) ||
                                (p->type() == ParamType::Date && !p->value().toDateTime().isValid());
            nulls.append(isNull);
        }
    };

    QList<QList<QByteArray>> allBytes;
    QList<QList<bool>> allNulls;
    QList<QList<unsigned int>> allTypes;
    for (const TranslatedStatement &s : translation.statements) {
        QList<QByteArray> b;
        QList<bool> n;
        QList<unsigned int> t;
        bind(s, b, n, t);
        allBytes.append(b);
        allNulls.append(n);
        allTypes.append(t);
    }

    if (!translation.transaction) {
        ResultSet last;
        for (int i = 0; i < translation.statements.size(); ++i)
            last = runOne(translation.statements.at(i).sql, allBytes.at(i), allNulls.at(i), allTypes.at(i),
                          statementForErrors);
        return last;
    }

    // All or nothing. Inside a transaction someone else started, a savepoint keeps theirs.
    const bool nested = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    runControl(nested ? "SAVEPOINT nemra_block" : "BEGIN", statementForErrors);
    try {
        ResultSet last;
        for (int i = 0; i < translation.statements.size(); ++i)
            last = runOne(translation.statements.at(i).sql, allBytes.at(i), allNulls.at(i), allTypes.at(i),
                          statementForErrors);
        runControl(nested ? "RELEASE SAVEPOINT nemra_block" : "COMMIT", statementForErrors);
        return last;
    } catch (...) {
        if (PQstatus(m_conn) == CONNECTION_OK) {
            PGresult *r = PQexec(m_conn, nested ? "ROLLBACK TO SAVEPOINT nemra_block" : "ROLLBACK");
            PQclear(r);
        }
        throw;
    }
}

} // namespace nemra::db
