/*
 * Runs translated SQL on a named database and walks the result with one cursor, whether all rows
 * are cached or only a batch is held. A change of the lines closes the query, drops the
 * translation and rebuilds the parameters. run() then fills either m_rows or m_cursor and m_batch,
 * and builds the fields that read them. The position is m_batchStart plus m_current, with m_bof
 * and m_eof kept as separate flags. Edits live in m_editBuffer until post() copies them into the
 * cached row, so an edit has to be posted before m_current changes.
 */
#include "Query.h"

#include "Connection.h"
#include "Database.h"
#include "Engine.h"
#include "Error.h"
#include "ExactNumber.h"
#include "ForwardCursor.h"
#include "LocalDateTime.h"
#include "OracleTranslator.h"

#include <cmath>

namespace nemra::db {

Query::Query(QObject *parent)
    : QObject(parent), m_sessionName(Engine::defaultSessionName())
{
}

Query::~Query()
{
    // Only local state is released: no signal may reach a half-destroyed receiver.
    blockSignals(true);
    close();
}

void Query::setDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    // Also drops a statement sent ahead, which open() would otherwise take from the old database.
    close();
    m_databaseName = name;
}

void Query::setSessionName(const QString &name)
{
    // An empty name is resolved before the comparison, so passing one to a query already in the
    // default session does not close it.
    const QString session = name.isEmpty() ? Engine::defaultSessionName() : name;
    if (session == m_sessionName)
        return;
    close();
    m_sessionName = session;
}

// ---------------------------------------------------------------- SQL lines

QString Query::sqlText() const
{
    return m_sql.join(QLatin1Char('\n'));
}

void Query::setSql(const QStringList &lines)
{
    m_sql = lines;
    sqlWasChanged();
}

void Query::setSqlText(const QString &text)
{
    QString normalised = text;
    // Pairs go first: replacing lone carriage returns first would turn each "\r\n" into two line
    // breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // One trailing break ends the last line instead of starting another: "a\nb\n" gives two lines,
    // "a\n\n" gives "a" and an empty line, and an empty text gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setSql(lines);
}

void Query::setSqlLine(int index, const QString &line)
{
    if (index < 0 || index >= m_sql.size())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_sql[index] = line;
    sqlWasChanged();
}

void Query::insertSqlLine(int index, const QString &line)
{
    // An index equal to the line count is allowed and appends.
    if (index < 0 || index > m_sql.size())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_sql.insert(index, line);
    sqlWasChanged();
}

void Query::appendSqlLine(const QString &line)
{
    m_sql.append(line);
    sqlWasChanged();
}

void Query::removeSqlLines(int index, int count)
{
    if (count <= 0)
        return;
    if (index < 0 || index + count > m_sql.size())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index + count - 1));
    m_sql.remove(index, count);
    sqlWasChanged();
}

void Query::clearSql()
{
    m_sql.clear();
    sqlWasChanged();
}

// Expects m_sql to hold the new lines already. Slots called from close() therefore see the new SQL
// with the old parameter list; sqlChanged() comes once both agree.
void Query::sqlWasChanged()
{
    close();
    m_translation.reset();
    // The new parameter list keeps the values of the names that remain.
    QList<Param> fresh;
    for (const QString &name : OracleTranslator::parameterNames(sqlText())) {
        Param p(name);
        if (const Param *old = findParam(name))
            p.assignValue(*old);
        fresh.append(p);
    }
    // Replaced only after the loop, because findParam() looks up the old values in m_params.
    // Pointers and references got from findParam() or paramByName() are invalid from here on.
    m_params = fresh;
    Q_EMIT sqlChanged();
}

// ---------------------------------------------------------------- parameters

Param *Query::findParam(const QString &name)
{
    for (Param &p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Query::assignParamValues(const QList<Param> &saved)
{
    // The type is copied with the value. Saved names that the SQL no longer has are skipped.
    for (const Param &s : saved)
        if (Param *p = findParam(s.name()))
            p->assignValue(s);
}

// ---------------------------------------------------------------- running

Database &Query::resolveDatabase() const
{
    Database *db = Engine::instance().findDatabase(m_databaseName, m_sessionName);
    if (!db)
        throw Error(QStringLiteral("Unknown database: %1").arg(m_databaseName), QString(), statementForErrors());
    return *db;
}

QString Query::statementForErrors() const
{
    // The source may hold a role password (SET ROLE ... IDENTIFIED BY): errors show the
    // translator's masked text, or nothing when the text cannot be translated.
    try {
        return Engine::instance().translate(sqlText())->displayText;
    } catch (...) {
        // Swallowed so that a translation failure does not replace the error this text is being
        // fetched for.
        return QString();
    }
}

std::shared_ptr<const Translation> Query::translation()
{
    // Kept until the SQL changes, so running again with other parameter values does not translate
    // again.
    if (!m_translation)
        m_translation = Engine::instance().translate(sqlText());
    return m_translation;
}

void Query::setForwardOnly(bool on)
{
    if (on == m_forwardOnly)
        return;
    if (isActive())
        throw Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_forwardOnly = on;
}

void Query::setFetchSize(int rows)
{
    if (isActive())
        throw Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    // A size below 1 becomes 1, since nextBatch() takes an empty batch for the end of the result.
    m_fetchSize = qMax(1, rows);
}

void Query::openAhead()
{
    if (isActive() || m_ahead)
        return;
    if (!m_forwardOnly)
        throw Error(QStringLiteral("Only a forward-only query is opened ahead"), QString(), statementForErrors());
    Database &db = resolveDatabase();
    Connection &connection = db.connection();
    const std::shared_ptr<const Translation> tr = translation();
    m_ahead = connection.openCursor(*tr, m_params, tr->displayText, m_fetchSize, false);
    // Guarded by a QPointer, so run() finds null here if the database has been destroyed in the
    // meantime.
    m_aheadDatabase = &db;
}

// Fills the result first and sets the state last: an error while executing or fetching leaves the
// query inactive. With wantRows false it returns once the count of affected rows is stored,
// without touching fields or state.
void Query::run(bool wantRows)
{
    // A statement sent ahead is taken where it was sent; a database gone meanwhile took the
    // cursor with it, and the statement is sent again.
    std::unique_ptr<ForwardCursor> ahead = std::move(m_ahead);
    // execSql() drops a statement sent ahead and runs its own.
    if (ahead && (!wantRows || !m_aheadDatabase))
        ahead.reset();
    Database &db = ahead ? *m_aheadDatabase : resolveDatabase();
    m_aheadDatabase.clear();
    Connection &connection = db.connection();  // a closed database opens its own connection here
    const std::shared_ptr<const Translation> tr = translation();
    QList<ResultSet::Column> columns;
    if (wantRows && m_forwardOnly) {
        std::unique_ptr<ForwardCursor> cursor =
            ahead ? std::move(ahead) : connection.openCursor(*tr, m_params, tr->displayText, m_fetchSize);
        // The cursor stays local until its first batch has arrived, so a failing fetch destroys it
        // and leaves m_cursor empty.
        m_batch = cursor->fetch(m_fetchSize);
        columns = cursor->columns();  // known once a batch has come
        m_cursor = std::move(cursor);
        m_rowsAffected = m_batch->rowCount();
    } else {
        ResultSet rs = connection.execute(*tr, m_params, tr->displayText);
        m_rowsAffected = rs.rowsAffected;
        if (!wantRows)
            return;
        // Known only from the result, so the statement has already been executed when this is
        // thrown.
        if (!rs.hasRows)
            throw Error(QStringLiteral("Error creating cursor handle: the statement returns no rows"), QString(),
                        tr->displayText);
        columns = std::move(rs.columns);
        m_rows = std::move(rs.rows);
    }
    m_fields.clear();
    for (int i = 0; i < columns.size(); ++i) {
        const ResultSet::Column &c = columns.at(i);
        m_fields.push_back(std::make_unique<Field>(this, i, c.name, c.type, c.size, c.exact));
    }
    m_batchStart = 0;
    m_database = &db;
    // Only an open result is registered with its database; detachFromDatabase() takes it off again
    // in close().
    db.addDataset(this);
    m_state = State::Browse;
    m_current = 0;
    m_bof = true;
    // isEmpty() counts the held rows, so this must follow the filling of m_batch or m_rows. An
    // empty result starts with both m_bof and m_eof true.
    m_eof = isEmpty();
}

void Query::open()
{
    if (isActive())
        return;
    run(true);
    Q_EMIT stateChanged();
    Q_EMIT opened();
    // Sends 0, or -1 for an empty result. The signals wait until run() has finished, so slots can
    // already read fields and position.
    Q_EMIT currentRowChanged(currentRow());
}

void Query::execSql()
{
    if (isActive())
        throw Error(QStringLiteral("Cannot perform this operation on an open dataset"), QString(),
                    statementForErrors());
    run(false);
}

void Query::detachFromDatabase()
{
    // The pointer is null if the database was destroyed first, and then there is no list to leave.
    if (m_database)
        m_database->removeDataset(this);
    m_database.clear();
}

void Query::close()
{
    // Done before the activity check, because a query that was only sent ahead still counts as
    // inactive.
    m_ahead.reset();  // closes the cursor of a statement sent ahead
    m_aheadDatabase.clear();
    if (!isActive())
        return;
    // Set before anything is released, so a close() called again from a slot returns at once.
    m_state = State::Inactive;
    m_cursor.reset();  // closes the server's cursor
    m_batch.reset();
    // An edit in progress is dropped, not posted.
    m_editBuffer.clear();
    // Destroys the Field objects: pointers from field(), fields() or fieldByName() must not be
    // used after a close, and open() makes new ones.
    m_fields.clear();
    m_rows.clear();
    m_current = 0;
    m_batchStart = 0;
    m_bof = true;
    m_eof = true;
    detachFromDatabase();
    Q_EMIT stateChanged();
    Q_EMIT closed();
}

// ---------------------------------------------------------------- fields

Field *Query::field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("Field index out of range (%1)").arg(index));
    return m_fields[size_t(index)].get();
}

QList<Field *> Query::fields() const
{
    QList<Field *> list;
    for (const auto &f : m_fields)
        list.append(f.get());
    return list;
}

Field *Query::findField(const QString &name) const
{
    // When several columns share a name, the first one wins.
    for (const auto &f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *Query::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw Error(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names.append(f->name());
    return names;
}

int Query::heldRows() const
{
    // The presence of m_batch tells the two modes apart, here and in the cell readers.
    return m_batch ? m_batch->rowCount() : int(m_rows.size());
}

QVariant Query::currentValue(int column) const
{
    // While editing, fields read the buffer and so show changes not yet posted.
    if (m_state == State::Edit)
        return m_editBuffer.value(column);
    if (m_state == State::Inactive || isEmpty())
        return QVariant();
    return m_batch ? m_batch->value(m_current, column) : m_rows.at(m_current).value(column);
}

bool Query::currentServerText(int column, QByteArrayView *text) const
{
    // Only a batch keeps the server's text; cached rows were converted when they were read.
    if (!m_batch || m_state != State::Browse)
        return false;
    *text = m_batch->text(m_current, column);
    return true;
}

bool Query::currentServerTexts(QByteArrayView *texts) const
{
    if (!m_batch || m_state != State::Browse)
        return false;
    m_batch->rowTexts(m_current, texts);
    return true;
}

QVariant Query::publicValue(int column, const QVariant &held) const
{
    // Held timestamps are unwrapped whatever the column. After that only a Float cell not already
    // a double needs converting; nulls, other types and a column out of range pass through as
    // held.
    if (LocalDateTime::isHeld(held))
        return LocalDateTime::toPublic(held);
    if (held.isNull() || held.typeId() == QMetaType::Double || column < 0 || column >= int(m_fields.size()) ||
        m_fields[size_t(column)]->type() != FieldType::Float)
        return held;
    return QVariant(ExactNumber::toDouble(held));
}

void Query::setCurrentValue(int column, const QVariant &value)
{
    if (m_state != State::Edit)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
    // Only the buffer changes, so cancel() can undo everything by dropping it.
    m_editBuffer[column] = value;
}

QVariant Query::heldCell(int row, int column) const
{
    // Row numbers count from the start of the whole result. With m_batchStart at 1000, row 1250 is
    // index 250 of the batch, while row 999 gives -1 and so an invalid QVariant.
    const int index = row - m_batchStart;
    if (index < 0 || index >= heldRows())
        return QVariant();
    if (m_state == State::Edit && index == m_current)
        return m_editBuffer.value(column);
    return m_batch ? m_batch->value(index, column) : m_rows.at(index).value(column);
}

QVariant Query::cellValue(int row, int column) const
{
    return publicValue(column, heldCell(row, column));
}

QVariant Query::cellExactValue(int row, int column) const
{
    const QVariant held = heldCell(row, column);
    if (held.isNull() || column < 0 || column >= int(m_fields.size()) ||
        m_fields[size_t(column)]->type() != FieldType::Float)
        return publicValue(column, held);
    // A Float column that is not exact has no exact form to give and answers with a double.
    return m_fields[size_t(column)]->isExact() ? ExactNumber::toExactValue(held)
                                                : QVariant(ExactNumber::toDouble(held));
}

int Query::recordCount() const
{
    if (m_forwardOnly && isActive())
        throw Error(QStringLiteral("Operation not allowed on a forward-only query: counting its rows"));
    return int(m_rows.size());
}

// ---------------------------------------------------------------- cursor

void Query::checkBrowse()
{
    // Must run before m_current changes, because post() writes to the row at m_current.
    if (m_state == State::Edit)
        post();
}

void Query::checkScrollable(const char *operation) const
{
    // A closed query passes, so callers that need an open one check that themselves.
    if (m_forwardOnly && isActive())
        throw Error(QStringLiteral("Operation not allowed on a forward-only query: %1").arg(QLatin1String(operation)));
}

void Query::moveTo(int row, bool bof, bool eof)
{
    // The row passed in is an index into the held rows, but the signal carries the number within
    // the whole result. A change of the flags alone sends no signal.
    const int before = currentRow();
    m_current = row;
    m_bof = bof;
    m_eof = eof;
    if (before != currentRow())
        Q_EMIT currentRowChanged(currentRow());
}

bool Query::nextBatch()
{
    if (!m_cursor)
        return false;
    std::unique_ptr<RowBatch> rows;
    try {
        rows = m_cursor->fetch(m_fetchSize);
    } catch (...) {
        // The cursor cannot go on after a failed fetch, so the query is closed before the same
        // error is passed to the caller of the move.
        close();
        throw;
    }
    // The current batch is kept at the end, so the last row stays current and readable.
    if (rows->rowCount() == 0)
        return false;
    const int before = currentRow();
    // Adds the size of the old batch, so it must come before the new one is put in place. With
    // batches of 1000, 1000 and 300 rows, the start goes 0, 1000, 2000 and the rows read come to
    // 2300.
    m_batchStart += heldRows();
    m_batch = std::move(rows);
    m_rowsAffected = m_batchStart + heldRows();
    m_current = 0;
    m_bof = false;
    m_eof = false;
    if (before != currentRow())
        Q_EMIT currentRowChanged(currentRow());
    return true;
}

void Query::first()
{
    checkBrowse();
    // Still on row 0, or on an empty result where currentRow() is -1, nothing has been passed and
    // only the flags are reset.
    if (m_forwardOnly && isActive() && currentRow() > 0)
        checkScrollable("moving back to the first row");
    moveTo(0, true, isEmpty());
}

void Query::last()
{
    checkBrowse();
    if (m_forwardOnly && isActive()) {
        // Reads and discards batch after batch until none is left, sending currentRowChanged() for
        // each one.
        while (!isEmpty() && nextBatch()) {
        }
    }
    moveTo(isEmpty() ? 0 : heldRows() - 1, isEmpty(), true);
}

void Query::next()
{
    checkBrowse();
    // Past the held rows, nextBatch() has already moved to the first row of the new batch. At the
    // very end only m_eof changes: with three rows, the third next() stays on the last row, so a
    // loop until eof() reads each row once.
    if (m_current + 1 < heldRows())
        moveTo(m_current + 1, false, false);
    else if (!(m_forwardOnly && isActive() && !isEmpty() && nextBatch()))
        m_eof = true;
}

void Query::prior()
{
    checkBrowse();
    checkScrollable("moving back (prior)");
    // On the first row the position stays and only m_bof is set.
    if (m_current > 0 && !m_rows.isEmpty())
        moveTo(m_current - 1, false, false);
    else
        m_bof = true;
}

int Query::moveBy(int distance)
{
    checkBrowse();
    if (m_forwardOnly && isActive()) {
        if (distance < 0)
            checkScrollable("moving back (moveBy)");
        // Measured with currentRow(), since m_current starts again at 0 with each batch.
        const int start = currentRow();
        for (int k = 0; k < distance && !isEmpty(); ++k) {
            next();
            if (m_eof)
                break;
        }
        return currentRow() - start;
    }
    const int start = m_current;
    const int count = int(m_rows.size());
    if (distance > 0) {
        // With 10 rows and index 7, moveBy(5) would reach 12, so it stops at index 9, sets m_eof
        // and returns 2.
        if (count == 0 || start + distance >= count)
            moveTo(count == 0 ? 0 : count - 1, false, true);
        else
            moveTo(start + distance, false, false);
    } else if (distance < 0) {
        // From index 2, moveBy(-5) stops at 0 with m_bof set and returns -2, whereas moveBy(-2)
        // lands on the same row with m_bof false.
        if (count == 0 || start + distance < 0)
            moveTo(0, true, count == 0);
        else
            moveTo(start + distance, false, false);
    }
    return m_current - start;
}

void Query::setRecNo(int recNo)
{
    checkBrowse();
    if (isEmpty())
        return;
    if (m_forwardOnly && isActive()) {
        // A target beyond the end leaves a forward-only query on its last row with m_eof set,
        // unlike the cached mode below.
        if (recNo < this->recNo())
            checkScrollable("moving back (setRecNo)");
        moveBy(recNo - this->recNo());
        return;
    }
    // With 10 rows, 15 becomes row 10 (index 9) and 0 becomes row 1; both flags are cleared even
    // at the ends.
    moveTo(qBound(1, recNo, int(m_rows.size())) - 1, false, false);
}

bool Query::locate(const QString &fieldName, const QVariant &value)
{
    checkScrollable("locate");
    const Field *f = fieldByName(fieldName);
    // The value is brought to the column's type once, before the scan. A null value finds the
    // first null cell.
    const QVariant wanted = Field::convert(value, f->type(), f->name());
    // A whole number asked of an exact field is compared exactly (ids beyond a double's 15
    // digits stay apart).
    const bool exactWanted = f->isExact() && (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ||
                                              value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt);
    // Starts at the first row whatever the current one, and reads the stored rows: a change not
    // yet posted is not seen.
    for (int row = 0; row < m_rows.size(); ++row) {
        const QVariant v = m_rows.at(row).value(f->index());
        bool same = false;
        if (v.isNull() || wanted.isNull())
            same = v.isNull() && wanted.isNull();
        else if (exactWanted)
            same = ExactNumber::toExactValue(v) == QVariant(value.toLongLong());
        else if (f->type() == FieldType::Float)
            same = ExactNumber::toDouble(v) == wanted.toDouble();
        else
            same = publicValue(f->index(), v) == wanted;
        if (same) {
            // Posted only on a match, so a search that finds nothing leaves an edit open.
            checkBrowse();
            moveTo(row, false, false);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- cached edits

void Query::edit()
{
    // A second edit() keeps the changes already made in the buffer.
    if (m_state == State::Edit)
        return;
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    checkScrollable("editing");
    if (m_rows.isEmpty())
        throw Error(QStringLiteral("Cannot edit: the dataset is empty"));
    // A copy of the whole row, so the cached one stays untouched until post().
    m_editBuffer = m_rows.at(m_current);
    m_state = State::Edit;
    Q_EMIT stateChanged();
}

void Query::post()
{
    if (m_state != State::Edit)
        return;
    // The state returns to Browse before the signals go out, so slots read the stored row and not
    // the emptied buffer.
    m_rows[m_current] = m_editBuffer;
    m_editBuffer.clear();
    m_state = State::Browse;
    Q_EMIT stateChanged();
    Q_EMIT rowDataChanged(m_current);
}

void Query::cancel()
{
    if (m_state != State::Edit)
        return;
    m_editBuffer.clear();
    m_state = State::Browse;
    Q_EMIT stateChanged();
    // Views showed the buffer through heldCell() and have to read the old values again.
    Q_EMIT rowDataChanged(m_current);
}

} // namespace nemra::db
