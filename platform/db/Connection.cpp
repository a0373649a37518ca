/*
 * Runs statements on one PostgreSQL connection through libpq, turns the server's text into
 * QVariants and reads large results in batches through server cursors. execute() runs whole
 * statements; openCursor() declares a cursor whose batches arrive through fetchCursor() or, asked
 * for ahead, through prefetch(), and RowBatch converts their cells on demand. A batch or a COMMIT
 * may still be on its way, so settlePrefetch() must take it in before another command is sent.
 * m_cursors lists the open cursors and m_cursorTransaction tells whether this class began the
 * transaction that holds them. When that transaction fails, its cursors end together and keep the
 * error for their next fetch.
 */
#include "Connection.h"

#include "Error.h"
#include "ExactNumber.h"
#include "ForwardCursor.h"
#include "LocalDateTime.h"
#include "OracleTranslator.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <limits>
#include <poll.h>
#include <vector>

namespace nemra::db {

namespace {

// Type OIDs of the PostgreSQL catalogue (stable across versions).
enum : Oid {
    BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
    TextOid = 25, OidOid = 26, Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043,
    DateOid = 1082, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

// Without a processor of its own, libpq writes the server's notices to standard error; this one
// drops them.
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
    // Types not listed above, such as uuid or json, are shown as the text the server sends.
    default:
        return FieldType::String;
    }
}

double parseNumber(const char *text, int length)
{
    // Large results convert millions of values: read the server's C-locale text in place.
    double value = 0;
    const auto [end, ec] = std::from_chars(text, text + length, value);
    // The whole text must have been used up: without the test on end, "12abc" would pass as 12.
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
    // Builds the number digit by digit: "2024" gives 2, 20, 202, 2024. The result -1 cannot come
    // from digits, so it marks a character that is none and sends parseTimestamp() to its general
    // path.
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
            return LocalDateTime::hold(QDate(y, mo, d), QTime(h, mi, se));
    }
    const QString s = QString::fromLatin1(text, length);
    // Dates before our era and the infinite ones give an invalid date-time; plain "infinity" and
    // "-infinity" are already caught by their length.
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
            // Padding and cutting to three digits gives milliseconds: ".5" becomes "5000" and then
            // 500, while ".123456" becomes 123, cut off and not rounded. The loop above stops at
            // the first character that is no digit, so a time zone after the fraction is left out.
            ms = (frac + QLatin1String("000")).left(3).toInt();
        }
        time = QTime(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt(), ms);
    }
    return LocalDateTime::hold(date, time);
}

// The two floating-point types are left out, so their values become doubles. readColumns() sets a
// column's exact flag by this same test, which keeps the flag in step with what convertValue()
// returns.
bool isExactNumberType(Oid oid)
{
    return oid == Int8Oid || oid == Int2Oid || oid == Int4Oid || oid == OidOid || oid == NumericOid;
}

// Expects a cell that is not null: an empty text looks the same as a null here, so readRows() and
// RowBatch::value() both ask PQgetisnull() first.
QVariant convertValue(FieldType type, Oid oid, const char *text, int length)
{
    switch (type) {
    case FieldType::Float:
        if (isExactNumberType(oid))
            return ExactNumber::fromServerText(text, length);
        return QVariant(parseNumber(text, length));
    case FieldType::Boolean:
        return QVariant(text[0] == 't');
    case FieldType::DateTime:
        return parseTimestamp(text, length);
    case FieldType::Blob: {
        size_t n = 0;
        // libpq allocates the decoded bytes, so they are copied into the QByteArray before
        // PQfreemem(). The length comes from n, since binary data may hold zero bytes.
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
    // libpq gives a null pointer for a field the error does not have; it becomes an empty string,
    // which is what the callers test for.
    const char *v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

} // namespace

Connection::Connection(const ConnectionParameters::Pairs &parameters)
{
    // These arrays own the text that k and v only point to, so they must live until the connect
    // call returns.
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
    // libpq finds the end of the list by a null keyword. The 0 in the call below keeps it from
    // expanding a database name that looks like a connection string.
    k.push_back(nullptr);
    v.push_back(nullptr);
    m_conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (!m_conn)
        throw Error(QStringLiteral("out of memory opening a database connection"), QStringLiteral("08001"));
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message is copied first, because PQfinish() frees the connection and its error text
        // with it. The connection must be released here, since the destructor does not run for an
        // object whose constructor throws.
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw Error(message, QStringLiteral("08001"));
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
}

Connection::~Connection()
{
    // Cursors still held by queries outlive their connection as closed ones (a batch sent
    // ahead goes with the connection).
    for (ForwardCursor *cursor : std::as_const(m_cursors)) {
        cursor->m_connection = nullptr;
        cursor->m_open = false;
    }
    if (m_conn)
        PQfinish(m_conn);
}

bool Connection::isAlive() const
{
    // This is only what libpq last noticed: a server that has gone since the last exchange still
    // counts as alive. probe() looks at the socket as well.
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

bool Connection::probe()
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return false;
    // The farewell arrives as a message and then the end of the stream: each read takes one
    // step, and a readable socket after the last one means the end is there.
    for (int step = 0; step < 8 && PQstatus(m_conn) == CONNECTION_OK; ++step) {
        // The timeout of 0 means the check does not wait: with nothing to read, or with an error
        // from poll, the loop ends and libpq's own status decides.
        pollfd socket{PQsocket(m_conn), POLLIN, 0};
        if (::poll(&socket, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(m_conn))
            break;
        // Each notification is allocated by libpq and has to be freed; they are not used here.
        while (PGnotify *n = PQnotifies(m_conn))
            PQfreemem(n);
    }
    return PQstatus(m_conn) == CONNECTION_OK;
}

int Connection::backendPid() const
{
    return m_conn ? PQbackendPID(m_conn) : 0;
}

QString Connection::columnName(const QString &postgresName)
{
    // PostgreSQL folds unquoted names to small letters where Oracle folds them to capitals. So
    // "codigo_empresa" becomes "CODIGO_EMPRESA", while a name with a capital in it, such as
    // "Data", must have been quoted and stays as it is.
    for (const QChar c : postgresName)
        if (c.isUpper())
            return postgresName;
    QString upper = postgresName;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
}

// Always throws, and takes over the result: the texts are copied out before PQclear(), so the
// caller must not touch it again. The message comes from the first source that has one: the
// result's primary message, its full message, the connection's message, then a fixed text. A null
// result is allowed.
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

// Runs a single statement and returns its whole result in memory. The three lists run in parallel,
// with one entry for each parameter.
ResultSet Connection::runOne(const QString &sql, const QList<QByteArray> &values, const QList<bool> &nulls,
                             const QList<unsigned int> &types, const QString &statementForErrors)
{
    const QByteArray text = sql.toUtf8();
    const int n = int(values.size());
    std::vector<const char *> ptrs(static_cast<size_t>(n));
    std::vector<Oid> oids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // libpq takes a null pointer as SQL null, so the bytes stored for a null parameter are not
        // looked at.
        ptrs[size_t(i)] = nulls.at(i) ? nullptr : values.at(i).constData();
        oids[size_t(i)] = types.at(i);
    }
    // No lengths, no formats and a final 0 mean text in both directions, which is the form
    // convertValue() reads.
    PGresult *r = PQexecParams(m_conn, text.constData(), n, n ? oids.data() : nullptr, n ? ptrs.data() : nullptr,
                               nullptr, nullptr, 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        fail(r, statementForErrors);

    ResultSet rs;
    rs.hasRows = status == PGRES_TUPLES_OK;
    const char *affected = PQcmdTuples(r);
    // The count arrives as text and is empty for commands that have none, such as BEGIN; that
    // gives 0.
    rs.rowsAffected = (affected && *affected) ? QByteArray(affected).toLongLong() : 0;
    if (rs.hasRows) {
        QVector<unsigned int> oids;
        readColumns(r, rs.columns, oids);
        readRows(r, rs.columns, oids, rs.rows);
        // A statement that returns rows but reports no count, such as SHOW, is given the number of
        // rows read.
        if (rs.rowsAffected == 0)
            rs.rowsAffected = rs.rows.size();
    }
    PQclear(r);
    return rs;
}

void Connection::readColumns(const PGresult *r, QList<ResultSet::Column> &columns, QVector<unsigned int> &oids)
{
    const int count = PQnfields(r);
    columns.clear();
    oids.resize(count);
    for (int c = 0; c < count; ++c) {
        ResultSet::Column col;
        col.name = columnName(QString::fromUtf8(PQfname(r, c)));
        oids[c] = PQftype(r, c);
        col.type = fieldType(oids[c]);
        col.exact = col.type == FieldType::Float && isExactNumberType(oids[c]);
        // The modifier of varchar and char columns is the declared length plus 4: varchar(40)
        // gives 44, so the size is 40. A column without a limit gives -1, and its size stays at
        // the default.
        const int mod = PQfmod(r, c);
        if ((oids[c] == VarcharOid || oids[c] == BpcharOid) && mod > 4)
            col.size = mod - 4;
        columns.append(col);
    }
}

void Connection::readRows(const PGresult *r, const QList<ResultSet::Column> &columns, const QVector<unsigned int> &oids,
                          QList<QVector<QVariant>> &rows)
{
    // Rows are added to those already in the list. A null cell keeps the empty QVariant it was
    // created with.
    const int count = int(columns.size()), n = PQntuples(r);
    rows.reserve(rows.size() + n);
    for (int row = 0; row < n; ++row) {
        QVector<QVariant> values(count);
        for (int c = 0; c < count; ++c)
            if (!PQgetisnull(r, row, c))
                values[c] = convertValue(columns.at(c).type, oids.at(c), PQgetvalue(r, row, c), PQgetlength(r, row, c));
        rows.append(values);
    }
}

void Connection::runControl(const char *sql, const QString &statementForErrors)
{
    PGresult *r = PQexec(m_conn, sql);
    // Meant for commands without rows: any other answer, rows included, counts as a failure.
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, statementForErrors);
    PQclear(r);
}

ResultSet Connection::execute(const QString &postgresSql)
{
    // The batch on its way comes first: PQexec() throws away results not yet read, so the COMMIT
    // in settleCursors() would lose those rows.
    settlePrefetch();
    settleCursors();
    ResultSet rs = runOne(postgresSql, {}, {}, {}, postgresSql);
    // No query holds these rows: timestamps as the module reads them.
    for (int c = 0; c < rs.columns.size(); ++c)
        if (rs.columns.at(c).type == FieldType::DateTime)
            for (QVector<QVariant> &row : rs.rows)
                row[c] = LocalDateTime::toPublic(row.at(c));
    return rs;
}

// Typed values for one statement, by bind name.
void Connection::bindValues(const TranslatedStatement &s, const QList<Param> &values, const QString &statementForErrors,
                            QList<QByteArray> &bytes, QList<bool> &nulls, QList<unsigned int> &types) const
{
    // Fixed values, when the statement has them, take the place of the caller's parameters, and
    // all go out as text.
    if (!s.fixedValues.isEmpty()) {
        for (const QString &v : s.fixedValues) {
            bytes.append(v.toUtf8());
            nulls.append(false);
            types.append(TextOid);
        }
        return;
    }
    // Appends one entry per bind name in the order of bindNames, so a name listed twice is bound
    // twice. Names are compared without regard to case, and the first match counts.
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
            // Sent as numeric with the shortest text that reads back as the same double, so 0.1
            // goes out as "0.1" and not with the tail of its binary value.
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
        // An empty string is bound as null, as Oracle has it, and so is an invalid date. Their
        // bytes were appended all the same, because the three lists must keep the same length.
        const bool isNull = p->isNull() || (p->type() == ParamType::String && p->value().toString().isEmpty()) ||
                            (p->type() == ParamType::Date && !p->value().toDateTime().isValid());
        nulls.append(isNull);
    }
}

ResultSet Connection::execute(const Translation &translation, const QList<Param> &values,
                              const QString &statementForErrors)
{
    if (!translation.error.isEmpty())
        throw Error(translation.error, QStringLiteral("42601"), statementForErrors);
    if (!m_conn)
        throw Error(QStringLiteral("no connection to the server"), QStringLiteral("08003"), statementForErrors);
    settlePrefetch();
    settleCursors();

    // All statements are bound before the first one runs, so a missing parameter throws while
    // nothing has been changed yet.
    QList<QList<QByteArray>> allBytes;
    QList<QList<bool>> allNulls;
    QList<QList<unsigned int>> allTypes;
    for (const TranslatedStatement &s : translation.statements) {
        QList<QByteArray> b;
        QList<bool> n;
        QList<unsigned int> t;
        bindValues(s, values, statementForErrors, b, n, t);
        allBytes.append(b);
        allNulls.append(n);
        allTypes.append(t);
    }

    if (!translation.transaction) {
        // Only the result of the last statement is returned; those before it are run for their
        // effect.
        ResultSet last;
        for (int i = 0; i < translation.statements.size(); ++i)
            last = runOne(translation.statements.at(i).sql, allBytes.at(i), allNulls.at(i), allTypes.at(i),
                          statementForErrors);
        return last;
    }

    // All or nothing. Inside a transaction someone else started, a savepoint keeps theirs.
    const bool nested = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    // settleCursors() has already committed a transaction begun for cursors, so one that is still
    // open here belongs to someone else and must not be committed or rolled back as a whole.
    runControl(nested ? "SAVEPOINT nemra_block" : "BEGIN", statementForErrors);
    try {
        ResultSet last;
        for (int i = 0; i < translation.statements.size(); ++i)
            last = runOne(translation.statements.at(i).sql, allBytes.at(i), allNulls.at(i), allTypes.at(i),
                          statementForErrors);
        runControl(nested ? "RELEASE SAVEPOINT nemra_block" : "COMMIT", statementForErrors);
        return last;
    } catch (...) {
        // A lost connection has nothing left to roll back. Going back to the savepoint also makes
        // the outer transaction usable again after the error, and the rethrow hands on the
        // original error.
        if (PQstatus(m_conn) == CONNECTION_OK) {
            PGresult *r = PQexec(m_conn, nested ? "ROLLBACK TO SAVEPOINT nemra_block" : "ROLLBACK");
            PQclear(r);
        }
        throw;
    }
}

// ---------------------------------------------------------------- forward cursors

std::unique_ptr<ForwardCursor> Connection::openCursor(const Translation &translation, const QList<Param> &values,
                                                      const QString &statementForErrors, int firstBatch,
                                                      bool waitForFirstBatch)
{
    if (!translation.error.isEmpty())
        throw Error(translation.error, QStringLiteral("42601"), statementForErrors);
    if (!m_conn)
        throw Error(QStringLiteral("no connection to the server"), QStringLiteral("08003"), statementForErrors);
    if (translation.secret || translation.transaction || translation.statements.size() != 1)
        throw Error(QStringLiteral("A forward-only query reads the rows of one statement"), QString(),
                    statementForErrors);
    const TranslatedStatement &statement = translation.statements.first();
    QList<QByteArray> bytes;
    QList<bool> nulls;
    QList<unsigned int> types;
    // Bound before BEGIN, so a missing value does not leave an open transaction behind.
    bindValues(statement, values, statementForErrors, bytes, nulls, types);

    settlePrefetch();
    switch (PQtransactionStatus(m_conn)) {
    case PQTRANS_IDLE:
        // Inside a transaction the cursor works out its rows as they are fetched. Declared outside
        // one, a WITH HOLD cursor would make the server compute the entire result at once, and the
        // first batch would have to wait for it.
        runControl("BEGIN", statementForErrors);
        m_cursorTransaction = true;
        break;
    case PQTRANS_INTRANS:  // the cursors' own, or one someone else began: the cursor joins it
        break;
    default:
        if (PQstatus(m_conn) != CONNECTION_OK)
            fail(nullptr, statementForErrors);
        // An aborted transaction refuses every command until it is rolled back, so the error is
        // raised here with the server's own code for that state.
        throw Error(QStringLiteral("current transaction is aborted, commands ignored until end of transaction block"),
                    QStringLiteral("25P02"), statementForErrors);
    }

    // The counter gives each cursor of this connection a name of its own: nemra_fwd_1, then
    // nemra_fwd_2. A number is not used again, even when the DECLARE fails.
    const QByteArray name = "nemra_fwd_" + QByteArray::number(++m_cursorCount);
    std::unique_ptr<ForwardCursor> cursor(new ForwardCursor(this, name, statementForErrors));
    m_cursors.append(cursor.get());
    try {
        runOne(QString::fromLatin1("DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR ") + statement.sql, bytes,
               nulls, types, statementForErrors);
    } catch (const Error &e) {
        // The new cursor leaves the list first, since its error goes straight to the caller. In a
        // transaction of ours the failed DECLARE has aborted the other cursors too, so they are
        // ended with it; a transaction begun elsewhere is left for its owner to roll back.
        cursor->m_open = false;
        m_cursors.removeAll(cursor.get());
        if (m_cursorTransaction)
            abandonCursors(e);
        throw;
    }
    if (waitForFirstBatch) {
        // Waiting here means that an error in the first rows is thrown by openCursor() and not by
        // a later fetch.
        cursor->m_nextRows = fetchCursor(cursor.get(), firstBatch);
    } else if (m_cursorTransaction && m_cursors.size() == 1) {
        // Committed, the transaction keeps the cursor, and the server works out all its rows
        // now. Not sent: it is committed before the next statement, as any cursors' one.
        if (PQsendQuery(m_conn, "COMMIT") == 1) {
            // From here on settleCommit() has to collect the answer. The transaction flag is
            // dropped at once, so that settleCursors() and closeCursor() do not commit a second
            // time.
            m_committing = true;
            m_cursorTransaction = false;
        }
    } else {
        prefetch(cursor.get(), firstBatch);  // not sent: the first fetch() asks for it itself
    }
    return cursor;
}

QByteArray Connection::fetchStatement(const ForwardCursor *cursor, int count)
{
    // A count below 1 is raised to 1, because FETCH FORWARD 0 does not move the cursor on.
    // takeBatch() applies the same minimum when it judges whether a batch is full.
    return "FETCH FORWARD " + QByteArray::number(qMax(1, count)) + " FROM " + cursor->m_name;
}

std::unique_ptr<RowBatch> Connection::fetchCursor(ForwardCursor *cursor, int count)
{
    if (m_prefetching == cursor) {
        // The size asked for when the batch was sent decides whether it is full, not the count of
        // this call: 100 rows sent for as 100 are a full batch even if 500 are wanted now.
        const int sent = m_prefetchCount;
        return takeBatch(cursor, collectPrefetch(), sent);
    }
    settlePrefetch();
    if (cursor->m_failure)  // the batch on its way for another cursor failed, and ended this one too
        throw *cursor->m_failure;
    return takeBatch(cursor, PQexec(m_conn, fetchStatement(cursor, count).constData()), count);
}

// Turns one FETCH result into a RowBatch, or ends the cursor and throws. It takes over r, which
// may be null when libpq could not produce a result.
std::unique_ptr<RowBatch> Connection::takeBatch(ForwardCursor *cursor, PGresult *r, int count)
{
    try {
        if (!r || PQresultStatus(r) != PGRES_TUPLES_OK)
            fail(r, cursor->m_statement);  // clears r
    } catch (const Error &e) {
        // The failing cursor leaves the list before abandonCursors() runs, because its error is
        // thrown here; the others get theirs stored for their next fetch.
        cursor->m_open = false;
        m_cursors.removeAll(cursor);
        if (PQstatus(m_conn) != CONNECTION_OK || m_cursorTransaction) {
            abandonCursors(e);
        } else {
            // Outside a transaction of ours only this statement failed; the cursor may
            // still exist on the server.
            PQclear(PQexec(m_conn, QByteArray("CLOSE " + cursor->m_name).constData()));
        }
        throw;
    }
    // The columns are the same for every batch of a cursor, so they are read from the first one
    // only.
    if (cursor->m_columns.isEmpty())
        readColumns(r, cursor->m_columns, cursor->m_oids);
    std::unique_ptr<RowBatch> rows(new RowBatch(r, cursor->m_columns, cursor->m_oids));  // takes r
    // Fewer rows than asked for means the end: 40 rows for 100 close the cursor now, while exactly
    // 100 leave it open and the next fetch brings 0. The rows outlive the close, since the batch
    // holds the result itself.
    if (rows->rowCount() < qMax(1, count)) {
        cursor->m_atEnd = true;
        closeCursor(cursor);
    }
    return rows;
}

// Sends the request for the next batch and returns without waiting, so the server can work while
// the caller uses the rows it has. Only one batch can be on its way, so an earlier one is first
// stored in its own cursor.
void Connection::prefetch(ForwardCursor *cursor, int count) noexcept
{
    settlePrefetch();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK || !cursor->m_open || cursor->m_atEnd || cursor->m_failure)
        return;
    // Not sent: the next fetch asks again, and meets whatever stopped it.
    if (PQsendQuery(m_conn, fetchStatement(cursor, count).constData()) == 1) {
        m_prefetching = cursor;
        m_prefetchCount = qMax(1, count);
    }
}

PGresult *Connection::takeSentResult() noexcept
{
    // libpq accepts no new command until PQgetResult() has returned null, so the loop runs to that
    // end even though only the first result is kept.
    PGresult *first = nullptr;
    while (PGresult *r = PQgetResult(m_conn)) {  // one result, then the end of the command
        if (!first)
            first = r;
        else
            PQclear(r);
    }
    return first;
}

PGresult *Connection::collectPrefetch() noexcept
{
    // Cleared before the result is read: takeBatch() may call closeCursor(), which calls
    // settlePrefetch() again, and that must find nothing on its way.
    m_prefetching = nullptr;
    return takeSentResult();
}

void Connection::settleCommit() noexcept
{
    if (!m_committing)
        return;
    // The flag goes down first, so the answer is collected once. A missing result is treated as a
    // failed COMMIT.
    m_committing = false;
    PGresult *first = takeSentResult();
    if (first && PQresultStatus(first) == PGRES_COMMAND_OK) {
        PQclear(first);
        return;
    }
    cursorsCommitFailed(first);
}

// Takes in whatever was sent ahead, so that the connection is free for the next command. It does
// not throw: the caller is about to do something else, so an error is kept in the cursor it
// belongs to and thrown when that cursor is fetched.
void Connection::settlePrefetch() noexcept
{
    settleCommit();
    ForwardCursor *cursor = m_prefetching;
    if (!cursor)
        return;
    const int count = m_prefetchCount;
    try {
        cursor->m_nextRows = takeBatch(cursor, collectPrefetch(), count);
    } catch (const Error &e) {
        cursor->m_failure = e;
    } catch (...) {
        cursor->m_failure = Error(QStringLiteral("out of memory reading a batch of rows"), QString(), cursor->m_statement);
    }
}

// Takes over the result, which the destructor frees; views handed out by text() and rowTexts()
// point into it and end with it.
RowBatch::RowBatch(PGresult *result, const QList<ResultSet::Column> &columns, const QVector<unsigned int> &oids)
    : m_result(result), m_rowCount(result ? PQntuples(result) : 0), m_columns(columns), m_oids(oids)
{
}

RowBatch::~RowBatch()
{
    PQclear(m_result);
}

QVariant RowBatch::value(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns.size())
        return QVariant();
    // Cells are converted when first asked for and then kept, so columns that are not read cost
    // nothing. The method is const but fills this cache.
    if (m_values.empty()) {
        m_values.resize(size_t(m_rowCount) * size_t(m_columns.size()));
        m_converted.resize(m_values.size());
    }
    // The cells lie row after row in one array: with 5 columns, row 2 and column 3 give 2 * 5 + 3
    // = 13. A null cell is marked as converted too and keeps its empty QVariant.
    const size_t cell = size_t(row) * size_t(m_columns.size()) + size_t(column);
    if (!m_converted[cell]) {
        m_converted[cell] = true;
        if (!PQgetisnull(m_result, row, column))
            m_values[cell] = convertValue(m_columns.at(column).type, m_oids.at(column),
                                          PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
    }
    return m_values[cell];
}

QByteArrayView RowBatch::text(int row, int column) const
{
    // A null cell or a position outside the batch gives a null view; an empty text gives a view of
    // length 0 that is not null.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns.size() ||
        PQgetisnull(m_result, row, column))
        return QByteArrayView();
    return QByteArrayView(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

void RowBatch::rowTexts(int row, QByteArrayView *texts) const
{
    // The caller's array must have room for one view per column, and all of them are written, even
    // for a row outside the batch.
    const int columns = int(m_columns.size());
    if (row < 0 || row >= m_rowCount) {
        std::fill(texts, texts + columns, QByteArrayView());
        return;
    }
    for (int c = 0; c < columns; ++c) {
        // A null cell has length 0, so PQgetisnull() needs to be asked only for cells of that
        // length.
        const int length = PQgetlength(m_result, row, c);
        texts[c] = length == 0 && PQgetisnull(m_result, row, c) ? QByteArrayView()
                                                               : QByteArrayView(PQgetvalue(m_result, row, c), length);
    }
}

void Connection::closeCursor(ForwardCursor *cursor) noexcept
{
    // A repeated close does nothing, and neither does one for a cursor that has already ended by a
    // short batch or an error.
    if (!cursor->m_open)
        return;
    settlePrefetch();
    if (!cursor->m_open)  // the batch on its way failed, which ended it
        return;
    cursor->m_open = false;
    m_cursors.removeAll(cursor);
    // Nothing is sent on a connection found lost, here or by the CLOSE: what libpq said when
    // it was lost stays its last word, and the next statement's error gives that instead of a
    // bare "no connection".
    auto alive = [this] { return m_conn && PQstatus(m_conn) == CONNECTION_OK; };
    if (alive())
        PQclear(PQexec(m_conn, QByteArray("CLOSE " + cursor->m_name).constData()));
    // The last cursor to go ends the transaction that was begun for them; as long as another is
    // open it must stay, or that cursor would have to be worked out in full.
    if (m_cursorTransaction && m_cursors.isEmpty()) {
        m_cursorTransaction = false;
        if (alive())
            PQclear(PQexec(m_conn, "COMMIT"));  // it held nothing but the cursors
        // If the COMMIT did not end the transaction, it is rolled back, so that the next statement
        // does not run inside it.
        if (alive() && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PQclear(PQexec(m_conn, "ROLLBACK"));
    }
}

void Connection::settleCursors()
{
    if (!m_cursorTransaction || !m_conn)
        return;
    // After the COMMIT the cursors no longer depend on a transaction, so takeBatch() treats a
    // later failed fetch as that cursor's own and leaves the others open.
    m_cursorTransaction = false;
    if (PQstatus(m_conn) != CONNECTION_OK)
        return;
    // Committing keeps the WITH HOLD cursors: the server computes their remaining rows now,
    // so an error of theirs (a failing row, a timeout) comes here. It belongs to them, not
    // to the statement about to run.
    PGresult *r = PQexec(m_conn, "COMMIT");
    if (r && PQresultStatus(r) == PGRES_COMMAND_OK) {
        PQclear(r);
        return;
    }
    cursorsCommitFailed(r);
}

void Connection::cursorsCommitFailed(PGresult *r) noexcept
{
    try {
        // The texts are copied before the result is cleared. Without a result, or without a
        // message in it, the connection's last message is used.
        QString message = r ? resultField(r, PG_DIAG_MESSAGE_PRIMARY) : QString();
        QString state = r ? resultField(r, PG_DIAG_SQLSTATE) : QString();
        PQclear(r);
        if (message.isEmpty())
            message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        if (state.isEmpty() && PQstatus(m_conn) != CONNECTION_OK)
            state = QStringLiteral("08006");
        if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PQclear(PQexec(m_conn, "ROLLBACK"));
        const QList<ForwardCursor *> cursors = m_cursors;
        m_cursors.clear();
        // Each cursor gets its own Error with its own statement, so the message names the query
        // being fetched and not the one that happened to trigger the COMMIT.
        for (ForwardCursor *cursor : cursors) {
            cursor->m_open = false;
            cursor->m_failure = Error(message, state, cursor->m_statement);
        }
    } catch (...) {  // out of memory: the cursors are closed all the same
        for (ForwardCursor *cursor : std::as_const(m_cursors))
            cursor->m_open = false;
        m_cursors.clear();
    }
}

void Connection::abandonCursors(const Error &error)
{
    // Rolls back only a transaction that this class began. With the connection lost there is
    // nothing to send, and just the bookkeeping below is done.
    if (m_cursorTransaction && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        PQclear(PQexec(m_conn, "ROLLBACK"));
    m_cursorTransaction = false;
    // Ends every cursor still listed: each is closed on this side and keeps a copy of the error
    // under its own statement, which fetchCursor() throws at its next call.
    const QList<ForwardCursor *> cursors = m_cursors;
    m_cursors.clear();
    for (ForwardCursor *cursor : cursors) {
        cursor->m_open = false;
        cursor->m_failure = Error(error.message(), error.sqlState(), cursor->m_statement);
    }
}

} // namespace nemra::db
