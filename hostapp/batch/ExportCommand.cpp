#include "ExportCommand.h"

#include "batch/BatchSession.h"
#include "batch/MonthHandOver.h"
#include "batch/OutputFile.h"
#include "batch/ReportRights.h"
#include "db/Error.h"
#include "db/ExactNumber.h"
#include "db/Field.h"
#include "db/OracleTranslator.h"
#include "db/Database.h"
#include "db/Query.h"
#include "reports/reversal/ReversalListStatements.h"

#include <QDateTime>
#include <QIODevice>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const char kUsage[] = "usage: nemra-host export --type consumo|credito --detail analitico|sintetico"
                      " --company N --year YYYY --month MM [--output FILE | --print-sql]";

// Rows per batch of the forward-only read. The next batch is asked for while this one is
// written; at about 350 bytes a row, 500 rows fit whole in a local socket's buffer, so the
// server sends all of it meanwhile instead of stopping when the buffer is full (2 000 rows
// made the analytic year's export about a tenth slower). The round trips still cost little.
constexpr int kFetchSize = 500;

// Bytes of CSV gathered before they go out: a chunk of the output.
constexpr qsizetype kChunk = 256 << 10;

// Connections an analytic export of the whole year reads its months on: the host's and
// eleven more, one a month, so that the server works all the months out side by side. With
// fewer, the export waits for the server: a month's statement takes it about as long as
// turning a third of the year's rows into CSV here. A server that refuses the further
// sessions (a connection limit) leaves the export with those it could open; a connection then
// takes its next month once the one before has been read.
constexpr int kMonthConnections = 12;

// Threads that read the months' rows and turn them into CSV side by side. On one, the CSV of
// the rows bounds the export; more than four buy little, while each holds up to
// MonthHandOver's bound of CSV not yet written.
constexpr int kReaders = 4;

// A reader's CSV made and not yet written, at most: about a month of a busy year.
constexpr qsizetype kReaderAhead = 32 << 20;

void put(QIODevice &device, const QByteArray &bytes)
{
    if (device.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the output: " + device.errorString().toStdString());
}

// Threads started before any work, each waiting for the task it is given: a system without
// room for them is known while nothing has been sent to the server yet. When one cannot
// start, those started end and the constructor throws std::system_error. Ending wakes those
// given no task (they end at once) and waits for all.
class WaitingThreads
{
public:
    explicit WaitingThreads(int count) : m_tasks(size_t(std::max(count, 0)))
    {
        try {
            for (int i = 0; i < count; ++i)
                m_threads.emplace_back([this, i] { wait(i); });
        } catch (...) {
            end();
            throw;
        }
    }
    ~WaitingThreads() { end(); }
    WaitingThreads(const WaitingThreads &) = delete;
    WaitingThreads &operator=(const WaitingThreads &) = delete;

    int count() const { return int(m_tasks.size()); }
    // Thread i runs the task, once.
    void run(int i, std::function<void()> task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks[size_t(i)] = std::move(task);
        }
        m_wake.notify_all();
    }
    void end()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }

private:
    void wait(int i)
    {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_ending || m_tasks[size_t(i)]; });
            task = std::move(m_tasks[size_t(i)]);
        }
        if (task)
            task();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::vector<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
};

// The threads of an analytic year read month by month: those that open the further
// connections, then those that read the months.
struct YearThreads
{
    WaitingThreads openers{std::min(kMonthConnections, int(estornos::reversal::monthsOfTheYear().size())) - 1};
    WaitingThreads readers{kReaders};
};

} // namespace

ExportRequest parseExportArguments(const QStringList &arguments)
{
    const ReportArguments a = parseReportArguments(arguments, {QStringLiteral("--print-sql")});
    ExportRequest r;
    r.parameters = a.parameters;
    r.output = a.output;
    r.printSql = a.flags.contains(QStringLiteral("--print-sql"));
    if (r.printSql && a.outputGiven)
        reportUsageError(QStringLiteral("--print-sql writes to standard output; --output does not go with it"));
    return r;
}

QString serverStatement(const estornos::reversal::ReversalParameters &parameters)
{
    using estornos::reversal::ReversalReportRun;
    const ReversalReportRun::Choice choice = ReversalReportRun::choose(parameters.detalhe, parameters.tipo);
    const nemra::db::Translation t = nemra::db::OracleTranslator::translate(ReversalReportRun::statement(choice));
    if (!t.error.isEmpty() || t.statements.size() != 1)
        throw std::runtime_error("the statement does not translate to one PostgreSQL statement");
    const nemra::db::TranslatedStatement &st = t.statements.first();

    QString text = QStringLiteral("-- %1, as the engine sends it to PostgreSQL.\n"
                                  "-- It runs with search_path compat, pg_catalog, public after the connect sequence\n"
                                  "-- (nemra.set_nls_parameters sets the date format it relies on). Parameters:\n")
                       .arg(ReversalReportRun::components(choice).query);
    for (int i = 0; i < st.bindNames.size(); ++i) {
        const QString name = st.bindNames.at(i).toUpper();
        QString value;
        if (name == QLatin1String("CODIGO_EMPRESA"))
            value = QStringLiteral("numeric %1").arg(parameters.codigoEmpresa, 0, 'f', 0);
        else if (name == QLatin1String("ANO"))
            value = QStringLiteral("numeric %1").arg(parameters.ano, 0, 'f', 0);
        else if (name == QLatin1String("MES"))
            value = QStringLiteral("text '%1'").arg(parameters.mes);
        text += QStringLiteral("--   $%1 = :%2 %3\n").arg(i + 1).arg(st.bindNames.at(i), value);
    }
    return text + st.sql + QStringLiteral(";\n");
}

namespace {

void appendNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out += QString::number(value).toLatin1();
        return;
    }
    // At most 15 significant digits (all a double holds reliably), at most 10 decimals.
    const double magnitude = std::fabs(value);
    const int integerDigits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(15 - integerDigits, 0, 10);
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        out += QByteArray::number(value, 'f', decimals);
        return;
    }
    const char *stop = end;
    if (decimals > 0) {
        while (stop[-1] == '0')
            --stop;
        if (stop[-1] == '.')
            --stop;
    }
    if (stop - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += '0';
        return;
    }
    out.append(buffer, stop - buffer);
}

template<typename Integer>
void appendInteger(QByteArray &out, Integer value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end - buffer);
}

void appendDigits(QByteArray &out, int value, int width)
{
    char buffer[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buffer[i] = char('0' + value % 10);
    out.append(buffer, width);
}

void appendDateTime(QByteArray &out, const QDateTime &value)
{
    if (!value.isValid())
        return;
    const QDate d = value.date();
    const QTime t = value.time();
    if (d.year() < 1 || d.year() > 9999) {
        out += value.toString(t == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                   .toUtf8();
        return;
    }
    appendDigits(out, d.day(), 2);
    out += '/';
    appendDigits(out, d.month(), 2);
    out += '/';
    appendDigits(out, d.year(), 4);
    if (t == QTime(0, 0))
        return;
    out += ' ';
    appendDigits(out, t.hour(), 2);
    out += ':';
    appendDigits(out, t.minute(), 2);
    out += ':';
    appendDigits(out, t.second(), 2);
}

// A spreadsheet runs a cell that starts like a formula; a text cell must stay text.
bool startsLikeFormula(char first)
{
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

// A field holding a separator, a quote or a line break is quoted.
bool needsQuotes(QByteArrayView field)
{
    for (const char ch : field)
        if (ch == ',' || ch == '"' || ch == '\n' || ch == '\r')
            return true;
    return false;
}

// Whether finishField() would change the field `field` (a text cell when `text`).
bool needsFinishing(QByteArrayView field, bool text)
{
    return !field.isEmpty() && ((text && startsLikeFormula(field.front())) || needsQuotes(field));
}

// The field appended to `out` from `start` on, made safe as a CSV cell: a text that a
// spreadsheet would run as a formula gets a leading apostrophe, and a field holding a
// separator, a quote or a line break is quoted.
void finishField(QByteArray &out, qsizetype start, bool text)
{
    if (out.size() == start)
        return;
    if (text && startsLikeFormula(out.at(start)))
        out.insert(start, '\'');
    if (needsQuotes(QByteArrayView(out).sliced(start))) {
        QByteArray quoted = out.mid(start);
        quoted.replace('"', "\"\"");
        out.truncate(start);
        out += '"';
        out += quoted;
        out += '"';
    }
}

// One field in its text form, appended to `out` (see csvField).
void appendField(QByteArray &out, const QVariant &value, bool text)
{
    if (value.isNull())
        return;
    const qsizetype start = out.size();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        appendNumber(out, value.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        appendInteger(out, value.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        appendInteger(out, value.toULongLong());
        break;
    case QMetaType::QDateTime:
        appendDateTime(out, value.toDateTime());
        break;
    case QMetaType::QByteArray:
        out += value.toByteArray().toBase64();
        break;
    case QMetaType::Bool:
        out += value.toBool() ? '1' : '0';
        break;
    default:
        out += value.toString().toUtf8();
    }
    finishField(out, start, text);
}

} // namespace

QString csvNumber(double value)
{
    QByteArray out;
    appendNumber(out, value);
    return QString::fromLatin1(out);
}

QString csvField(const QVariant &value, bool text)
{
    QByteArray out;
    appendField(out, value, text);
    return QString::fromUtf8(out);
}

namespace {

// Header and rows of `query` in CSV, handed to `flush` a chunk of about kChunk bytes at a time
// (the header alone first): `flush` takes the chunk's bytes and leaves the buffer empty.
template<typename Flush>
int formatCsv(nemra::db::Query &query, bool header, Flush &&flush)
{
    using nemra::db::FieldType;
    const int columns = query.fieldCount();
    std::vector<nemra::db::Field *> fields;
    std::vector<bool> text;
    // Columns written from the server's own text when the query keeps it (a forward-only
    // query): texts as they came (the connection speaks UTF-8), exact numbers in their
    // canonical form. The same bytes as through the fields' values, without converting.
    enum class Source { Value, ServerText, ServerNumber };
    std::vector<Source> source;
    QByteArray chunk;
    for (int c = 0; c < columns; ++c) {
        fields.push_back(query.field(c));
        // Numbers are written as numbers; every other column is text to a spreadsheet.
        text.push_back(fields.back()->type() != FieldType::Float);
        source.push_back(fields.back()->type() == FieldType::String ? Source::ServerText
                         : fields.back()->isExact()                 ? Source::ServerNumber
                                                                    : Source::Value);
        if (!header)
            continue;
        if (c)
            chunk += ',';
        appendField(chunk, fields.back()->name(), true);
    }
    if (header) {
        chunk += "\r\n";
        flush(chunk);  // the header at once: the rows may take a while
    }
    // The chunk is kept at its full size and filled through a pointer (`used` bytes are the
    // CSV so far): appending a byte at a time to a QByteArray costs a call each.
    qsizetype used = 0;
    auto room = [&](qsizetype bytes) {
        if (used + bytes > chunk.size())
            chunk.resize(std::max(used + bytes, kChunk + (64 << 10)));
        return chunk.data() + used;
    };
    // For the cells the byte writer does not handle: the chunk is a QByteArray of the CSV so
    // far while `append` runs.
    auto appendSlowly = [&](auto &&append) {
        chunk.truncate(used);
        append();
        used = chunk.size();
    };
    std::vector<QByteArrayView> texts(static_cast<size_t>(columns));
    int rows = 0;
    for (query.first(); !query.eof(); query.next()) {
        const bool serverTexts = query.currentServerTexts(texts.data());
        for (int c = 0; c < columns; ++c) {
            if (c) {
                *room(1) = ',';
                ++used;
            }
            nemra::db::Field *field = fields[size_t(c)];
            if (source[size_t(c)] != Source::Value && serverTexts) {
                QByteArrayView raw = texts[size_t(c)];
                if (raw.isNull())
                    continue;  // null: an empty cell
                if (source[size_t(c)] == Source::ServerNumber)
                    raw = nemra::db::ExactNumber::canonicalText(raw);  // null for NaN, Infinity: as below
                if (!raw.isNull()) {
                    // A canonical number is digits, '-' and '.'; a text may need finishing.
                    if (source[size_t(c)] == Source::ServerText && needsFinishing(raw, text[size_t(c)])) {
                        appendSlowly([&] {
                            const qsizetype start = chunk.size();
                            chunk.append(raw.data(), raw.size());
                            finishField(chunk, start, text[size_t(c)]);
                        });
                    } else {
                        std::memcpy(room(raw.size()), raw.data(), size_t(raw.size()));
                        used += raw.size();
                    }
                    continue;
                }
            }
            appendSlowly([&] {
                if (field->type() == FieldType::DateTime)
                    chunk += field->asString().toLatin1();  // the same dd/mm/yyyy [hh:mm:ss], without a QDateTime
                else
                    appendField(chunk, field->exactValue(), text[size_t(c)]);  // numbers as the server sent them
            });
        }
        std::memcpy(room(2), "\r\n", 2);
        used += 2;
        ++rows;
        if (used > kChunk) {
            chunk.truncate(used);
            flush(chunk);
            used = 0;
        }
    }
    chunk.truncate(used);
    if (!chunk.isEmpty())
        flush(chunk);
    return rows;
}

} // namespace

int writeCsv(nemra::db::Query &query, QIODevice &device)
{
    return formatCsv(query, true, [&device](QByteArray &chunk) {
        put(device, chunk);
        chunk.resize(0);
    });
}

namespace {

// The analytic statement of the whole year, month by month. Months 1 to 12 go to the
// connections in rotation (each its own when the server allows twelve), each sent ahead: the
// server works out and holds its rows. Reader threads take the connections' months in month
// order, read their rows, turn them into CSV and hand it over; the months are written in
// order here. A thread touches only its own connections and queries; what it shares with
// this one is the engine, whose own methods take its lock.
int exportYearByMonth(const BatchSession &session, const ExportRequest &request, OutputFile &output,
                      YearThreads &threads)
{
    using estornos::reversal::ReversalReportRun;
    const auto choice = ReversalReportRun::choose(request.parameters.detalhe, request.parameters.tipo);
    const QStringList months = estornos::reversal::monthsOfTheYear();
    const int monthCount = int(months.size());
    // In this order: the queries go before their connections, the readers before both.
    std::vector<std::unique_ptr<nemra::db::Database>> side;
    std::vector<std::unique_ptr<ReversalReportRun>> runs;
    auto makeRun = [&](const QString &databaseName) {
        auto run = std::make_unique<ReversalReportRun>(nullptr, databaseName);
        nemra::db::Query &q = run->query(choice);
        q.setForwardOnly(true);
        q.setFetchSize(kFetchSize);
        return run;
    };
    auto sendOn = [&](ReversalReportRun &run, int month) {
        estornos::reversal::ReversalParameters p = request.parameters;
        p.mes = months.at(month);
        run.bind(p).openAhead();
    };
    // The first month goes as soon as the host's connection is open: the server works on it
    // while the other connections open. Its statement is translated (and the translation
    // kept by the engine) before any other thread runs.
    runs.push_back(makeRun(QStringLiteral("Data_Base")));
    sendOn(*runs.front(), 0);

    // The other connections open side by side: each runs the connect sequence, whose role
    // check costs the server some tens of milliseconds. Once all have tried, those that
    // opened are numbered in order after the host's, and each sends the month of its number
    // (sending waits for the server to plan the statement: side by side again). A refused
    // connection (a server without room for more sessions) leaves fewer months side by side;
    // any other failure ends the export.
    struct Side
    {
        std::unique_ptr<nemra::db::Database> database;
        std::unique_ptr<ReversalReportRun> run;  // goes before its database
        std::exception_ptr failure;
    };
    const int tries = threads.openers.count();
    std::vector<Side> sides(static_cast<size_t>(tries));
    {
        std::mutex mutex;
        std::condition_variable allTried;
        int trying = tries;
        auto open = [&](int i) {
            try {
                sides[size_t(i)].database = session.openSideConnection(QStringLiteral("Data_Base_%1").arg(i + 2));
            } catch (const nemra::db::Error &) {
            } catch (...) {
                sides[size_t(i)].failure = std::current_exception();
            }
            int number = 1;  // after the host's
            {
                std::unique_lock lock(mutex);
                --trying;
                allTried.notify_all();
                allTried.wait(lock, [&] { return trying == 0; });
                if (!sides[size_t(i)].database)
                    return;
                for (int j = 0; j < i; ++j)
                    number += sides[size_t(j)].database ? 1 : 0;
            }
            try {
                sides[size_t(i)].run = makeRun(sides[size_t(i)].database->databaseName());
                sendOn(*sides[size_t(i)].run, number);
            } catch (...) {
                sides[size_t(i)].failure = std::current_exception();
            }
        };
        for (int i = 0; i < tries; ++i)
            threads.openers.run(i, [&open, i] { open(i); });
        threads.openers.end();
    }
    for (Side &s : sides)
        if (s.failure)
            std::rethrow_exception(s.failure);
    for (Side &s : sides) {
        if (!s.database)
            continue;
        side.push_back(std::move(s.database));
        runs.push_back(std::move(s.run));
    }
    const int connections = int(runs.size());  // month m goes to connection m % connections
    auto send = [&](int month) { sendOn(*runs[size_t(month % connections)], month); };

    // Reader r takes the connections c with c % readers == r and reads its months in month
    // order. It sends a connection's next month as soon as the one before it has been read.
    // A failure ends the reader and every month of its not yet ended: the writer meets it at
    // the first of them.
    const int readerCount = std::min(threads.readers.count(), connections);
    MonthHandOver handOver(monthCount, readerCount, kReaderAhead);
    auto read = [&](int reader) {
        std::vector<int> mine;  // in month order
        for (int month = 0; month < monthCount; ++month)
            if (month % connections % readerCount == reader)
                mine.push_back(month);
        size_t next = 0;  // mine[next]: the month being read, the first not yet ended
        nemra::db::Query *q = nullptr;
        try {
            while (next < mine.size()) {
                const int month = mine[next];
                q = &runs[size_t(month % connections)]->query(choice);
                q->open();
                const int rows =
                    formatCsv(*q, month == 0, [&](QByteArray &chunk) { handOver.put(reader, month, chunk); });
                q->close();
                q = nullptr;
                handOver.finish(month, rows);
                ++next;
                if (month + connections < monthCount)
                    send(month + connections);
            }
        } catch (...) {
            if (q) {
                try {
                    q->close();  // the rest of the month stays on the server until the connection goes
                } catch (...) {
                }
            }
            try {
                throw;
            } catch (const MonthHandOver::Cancelled &) {
            } catch (...) {
                for (; next < mine.size(); ++next)
                    handOver.finish(mine[next], 0, std::current_exception());
            }
        }
    };
    struct Readers
    {
        MonthHandOver &handOver;
        WaitingThreads &threads;
        ~Readers()
        {
            handOver.cancel();  // when the writer stopped early; nothing once all was taken
            threads.end();
        }
    } readers{handOver, threads.readers};
    for (int reader = 0; reader < readerCount; ++reader)
        threads.readers.run(reader, [&read, reader] { read(reader); });

    QIODevice &device = output.open();
    int rows = 0;
    std::vector<QByteArray> chunks;
    for (int month = 0; month < monthCount; ++month) {
        while (handOver.take(month, chunks))  // rethrows a reader's failure; the output stays uncommitted
            for (const QByteArray &chunk : chunks)
                put(device, chunk);
        rows += handOver.rows(month);
    }
    output.commit();
    return rows;
}

} // namespace

int exportReport(const HostSettings &settings, const ExportRequest &request, OutputFile &output)
{
    // The host's connection; the rights before anything runs; then the connect sequence with
    // the requested company made current.
    const BatchSession session(settings, request.parameters.codigoEmpresa);
    using estornos::reversal::ReversalReportRun;
    const auto choice = ReversalReportRun::choose(request.parameters.detalhe, request.parameters.tipo);
    if (ReversalReportRun::components(choice).analytic && request.parameters.mes == estornos::reversal::todosOsMeses()) {
        std::unique_ptr<YearThreads> threads;
        try {
            threads = std::make_unique<YearThreads>();
        } catch (const std::system_error &) {
            // No room for the threads that read the months side by side: the year's own
            // statement (the same rows in the same order), read on this thread as below.
        }
        if (threads)
            return exportYearByMonth(session, request, output, *threads);
    }
    ReversalReportRun run;
    // Read once, in order: rows come in batches and go out as they come, never all held.
    nemra::db::Query &query = run.query(choice);
    query.setForwardOnly(true);
    query.setFetchSize(kFetchSize);
    run.run(request.parameters);

    const int rows = writeCsv(query, output.open());  // a throw leaves the output uncommitted
    query.close();
    output.commit();
    return rows;
}

int runExport(const HostOptions &options, const QStringList &arguments)
{
    QTextStream err(stderr);
    ExportRequest request;
    try {
        request = parseExportArguments(arguments);
    } catch (const ExportUsageError &e) {
        err << "nemra-host export: " << QString::fromUtf8(e.what()) << "\n" << kUsage << Qt::endl;
        return 2;
    }
    if (request.printSql) {
        try {
            QTextStream(stdout) << serverStatement(request.parameters);
            return 0;
        } catch (const std::exception &e) {
            err << "nemra-host export: " << QString::fromUtf8(e.what()) << Qt::endl;
            return 1;
        }
    }

    // The target first: a bad one costs no database work.
    int refused = 0;
    const std::unique_ptr<OutputFile> output = checkedOutput(request.output, "nemra-host export", err, refused);
    if (!output)
        return refused;

    const QString unfinished = output->isStandardOutput()
                                   ? QStringLiteral("standard output may hold an incomplete CSV")
                                   : QStringLiteral("%1 was left as it was").arg(output->target());
    try {
        const int rows = exportReport(HostSettings::load(options.settingsFile), request, *output);
        if (rows == 0)
            err << "nemra-host export: "
                << QStringLiteral("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.")
                << Qt::endl;
        return 0;
    } catch (const ReportRightsMissing &e) {
        err << "nemra-host export: " << QString::fromUtf8(e.what()) << Qt::endl;
    } catch (const nemra::db::Error &e) {
        err << "nemra-host export: database error: " << QString::fromUtf8(e.what()) << "; " << unfinished
            << Qt::endl;
    } catch (const std::exception &e) {
        err << "nemra-host export: " << QString::fromUtf8(e.what()) << "; " << unfinished << Qt::endl;
    }
    return 1;
}
