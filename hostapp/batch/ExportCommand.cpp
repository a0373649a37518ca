#include "ExportCommand.h"

#include "common/CommandLine.h"
#include "common/HostSession.h"

#include "batch/OutputFile.h"
#include "batch/ReportRights.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Field.h"
#include "db/OracleTranslator.h"
#include "db/Query.h"

#include <QDateTime>
#include <QIODevice>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const char kUsage[] = "usage: nemra-host export --type consumo|credito --detail analitico|sintetico"
                      " --company N --year YYYY --month MM [--output FILE | --print-sql]";

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Rows per batch of the forward-only read: large enough that the round trips cost little,
// small enough that a batch is a few megabytes.
constexpr int kFetchSize = 2000;

[[noreturn]] void usageError(const QString &message)
{
    throw ExportUsageError(message.toStdString());
}

void put(QIODevice &device, const QByteArray &bytes)
{
    if (device.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the output: " + device.errorString().toStdString());
}

} // namespace

ExportRequest parseExportArguments(const QStringList &arguments)
{
    QMap<QString, QString> values;
    static const QStringList known{"--type", "--detail", "--company", "--year", "--month", "--output"};
    bool printSql = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--print-sql")) {
            if (printSql)
                usageError(QStringLiteral("%1 given twice").arg(a));
            printSql = true;
            continue;
        }
        if (!known.contains(a)) {
            const QString misplaced = misplacedGlobalOption(a);
            usageError(misplaced.isEmpty() ? QStringLiteral("unknown argument %1").arg(a) : misplaced);
        }
        if (values.contains(a))
            usageError(QStringLiteral("%1 given twice").arg(a));
        if (isMissingValue(arguments, i + 1))
            usageError(QStringLiteral("%1 needs a value").arg(a));
        values.insert(a, arguments.at(++i));
    }
    for (const char *required : {"--type", "--detail", "--company", "--year", "--month"})
        if (!values.contains(QLatin1String(required)))
            usageError(QStringLiteral("%1 is missing").arg(QLatin1String(required)));

    ExportRequest r;
    const QString type = values.value("--type");
    if (type != QLatin1String("consumo") && type != QLatin1String("credito"))
        usageError(QStringLiteral("--type must be consumo or credito, not \"%1\"").arg(type));
    r.parameters.tipo = type == QLatin1String("consumo") ? 0 : 1;

    const QString detail = values.value("--detail");
    if (detail != QLatin1String("analitico") && detail != QLatin1String("sintetico"))
        usageError(QStringLiteral("--detail must be analitico or sintetico, not \"%1\"").arg(detail));
    r.parameters.detalhe = detail == QLatin1String("analitico") ? 0 : 1;

    const QString company = values.value("--company");
    if (!allDigits(company) || company.size() > 9 || company.toInt() == 0)
        usageError(QStringLiteral("--company must be a company code (a positive whole number), not \"%1\"").arg(company));
    r.parameters.codigoEmpresa = company.toInt();

    const QString year = values.value("--year");
    if (year.size() != 4 || !allDigits(year) || year.toInt() == 0)
        usageError(QStringLiteral("--year must be a year of four digits, not \"%1\"").arg(year));
    r.parameters.ano = year.toInt();

    const QString month = values.value("--month");
    if (month.size() != 2 || !allDigits(month) || month.toInt() > 12)
        usageError(QStringLiteral("--month must be 01 to 12, or 00 for the whole year, not \"%1\"").arg(month));
    r.parameters.mes = month;

    r.output = values.value("--output");
    if (values.contains("--output") && r.output.isEmpty())
        usageError(QStringLiteral("--output needs a file name"));
    if (printSql && values.contains("--output"))
        usageError(QStringLiteral("--print-sql writes to standard output; --output does not go with it"));
    r.printSql = printSql;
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

QString csvNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // At most 15 significant digits (all a double holds reliably), at most 10 decimals.
    const double magnitude = std::fabs(value);
    const int integerDigits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(15 - integerDigits, 0, 10);
    QString s = QString::number(value, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString csvField(const QVariant &value, bool text)
{
    if (value.isNull())
        return QString();
    QString s;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        s = csvNumber(value.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        s = QString::number(value.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        s = QString::number(value.toULongLong());
        break;
    case QMetaType::QDateTime: {
        const QDateTime d = value.toDateTime();
        s = d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                    : d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        break;
    }
    case QMetaType::QByteArray:
        s = QString::fromLatin1(value.toByteArray().toBase64());
        break;
    case QMetaType::Bool:
        s = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    default:
        s = value.toString();
    }
    // A spreadsheet runs a cell that starts like a formula; a text cell must stay text.
    if (text && !s.isEmpty()) {
        const QChar first = s.at(0);
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
            s.prepend(QLatin1Char('\''));
    }
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
        s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

int writeCsv(nemra::db::Query &query, QIODevice &device)
{
    const int columns = query.fieldCount();
    std::vector<nemra::db::Field *> fields;
    std::vector<bool> text;
    QStringList header;
    for (int c = 0; c < columns; ++c) {
        fields.push_back(query.field(c));
        // Numbers are written as numbers; every other column is text to a spreadsheet.
        text.push_back(fields.back()->type() != nemra::db::FieldType::Float);
        header << csvField(fields.back()->name(), true);
    }
    put(device, header.join(QLatin1Char(',')).toUtf8() + "\r\n");
    QByteArray chunk;
    int rows = 0;
    QString line;
    for (query.first(); !query.eof(); query.next()) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += QLatin1Char(',');
            line += csvField(fields[size_t(c)]->exactValue(), text[size_t(c)]);  // numbers as the server sent them
        }
        chunk += line.toUtf8();
        chunk += "\r\n";
        ++rows;
        if (chunk.size() > (256 << 10)) {
            put(device, chunk);
            chunk.clear();
        }
    }
    put(device, chunk);
    return rows;
}

int exportReport(const HostSettings &settings, const ExportRequest &request, OutputFile &output)
{
    // The host's connection; the rights before anything runs; then the connect sequence with
    // the requested company made current.
    HostSettings s = settings;
    s.defaultCompany = QString::number(request.parameters.codigoEmpresa);
    HostSession session(s);
    session.connect();
    checkReportRights(HostSession::databaseName(), request.parameters.codigoEmpresa);
    session.runConnectSequence();

    nemra::db::Database dataBase;
    dataBase.setDatabaseName(QStringLiteral("Data_Base"));
    dataBase.attach(session.handle());
    using estornos::reversal::ReversalReportRun;
    ReversalReportRun run;
    // Read once, in order: rows come in batches and go out as they come, never all held.
    nemra::db::Query &query =
        run.query(ReversalReportRun::choose(request.parameters.detalhe, request.parameters.tipo));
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
    std::optional<OutputFile> output;
    try {
        output.emplace(request.output);
    } catch (const OutputTargetRefused &e) {
        err << "nemra-host export: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 2;
    } catch (const std::exception &e) {
        err << "nemra-host export: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }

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
