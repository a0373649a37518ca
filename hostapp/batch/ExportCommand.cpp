#include "ExportCommand.h"

#include "batch/BatchSession.h"

#include "db/Error.h"
#include "db/OracleTranslator.h"
#include "db/Query.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char kUsage[] = "usage: nemra-host export --type consumo|credito --detail analitico|sintetico"
                      " --company N --year YYYY --month MM [--output FILE | --print-sql]";

void put(QIODevice &device, const QByteArray &bytes)
{
    if (device.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the output: " + device.errorString().toStdString());
}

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

QString csvField(const QVariant &value)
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
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
        s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

void writeCsv(const nemra::db::Query &query, QIODevice &device)
{
    QStringList header;
    for (const QString &name : query.fieldNames())
        header << csvField(name);
    put(device, header.join(QLatin1Char(',')).toUtf8() + "\r\n");
    const int columns = query.fieldCount();
    QByteArray chunk;
    for (int r = 0; r < query.recordCount(); ++r) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += QLatin1Char(',');
            line += csvField(query.cellExactValue(r, c));  // numbers as the server sent them
        }
        chunk += line.toUtf8() + "\r\n";
        if (chunk.size() > (1 << 20)) {
            put(device, chunk);
            chunk.clear();
        }
    }
    put(device, chunk);
}

int exportReport(const HostSettings &settings, const ExportRequest &request, QIODevice &standardOutput)
{
    // The host's connect sequence, with the requested company made current.
    const BatchSession session(settings, request.parameters.codigoEmpresa);
    estornos::reversal::ReversalReportRun run;
    nemra::db::Query &query = run.run(request.parameters);

    if (request.output.isEmpty()) {
        writeCsv(query, standardOutput);
    } else {
        QSaveFile file(request.output);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + request.output.toStdString() + ": " +
                                     file.errorString().toStdString());
        writeCsv(query, file);  // a throw discards the temporary file
        if (!file.commit())
            throw std::runtime_error("cannot write " + request.output.toStdString() + ": " +
                                     file.errorString().toStdString());
    }
    const int rows = query.recordCount();
    query.close();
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
    try {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            throw std::runtime_error("cannot write to standard output");
        const int rows = exportReport(HostSettings::load(options.settingsFile), request, out);
        out.flush();
        if (std::ferror(stdout) || out.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot write to standard output");
        if (rows == 0)
            err << "nemra-host export: "
                << QStringLiteral("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.")
                << Qt::endl;
        return 0;
    } catch (const nemra::db::Error &e) {
        err << "nemra-host export: database error: " << QString::fromUtf8(e.what()) << Qt::endl;
    } catch (const std::exception &e) {
        err << "nemra-host export: " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return 1;
}
