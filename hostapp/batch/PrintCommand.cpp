/*
 * Turns command-line arguments into a PDF of the reversal report and an exit code. runPrint()
 * parses the arguments, has the target checked, and only then loads the settings and calls
 * printReport(), which holds the database session open around printReversalReport(). That function
 * looks up the header texts, runs the statement, builds the layout on its rows and prints into the
 * output's temporary file. Failures travel up as exceptions, and runPrint() turns them into
 * messages.
 */
#include "PrintCommand.h"

#include "reports/reversal/ReversalLayouts.h"
#include "reports/reversal/ReversalListStatements.h"
#include "reports/reversal/ReversalReportRun.h"
#include "session/SessionContext.h"

#include "batch/BatchSession.h"
#include "batch/OutputFile.h"
#include "db/Error.h"
#include "db/Query.h"
#include "report/Band.h"
#include "report/Document.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/db/QueryDataSource.h"

#include <QTextStream>

using estornos::reversal::ReversalHeaderTexts;
using estornos::reversal::ReversalParameters;
using estornos::reversal::ReversalReportRun;
using nemra::report::Report;

namespace {

const char kUsage[] = "usage: nemra-host print --type consumo|credito --detail analitico|sintetico"
                      " --company N --year YYYY --month MM --output FILE.pdf";

// The message is stored as UTF-8, which runPrint() decodes with fromUtf8(), so accented names come
// out intact.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

NoDataError::NoDataError()
    : std::runtime_error(
          QStringLiteral("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.")
              .toStdString())
{
}

PrintRequest parsePrintArguments(const QStringList &arguments)
{
    // The shared parser reports whether an output was given at all; the demands made on it below
    // are this command's own.
    const ReportArguments a = parseReportArguments(arguments);
    if (!a.outputGiven)
        reportUsageError(QStringLiteral("--output is missing"));
    if (a.output == QLatin1String("-"))
        reportUsageError(QStringLiteral("--output must name a PDF file, not standard output"));
    return {a.parameters, a.output};
}

ReversalHeaderTexts printHeaderTexts(const ReversalParameters &parameters)
{
    ReversalHeaderTexts texts;

    nemra::db::Query empresas;
    empresas.setDatabaseName(QStringLiteral("Data_Base"));
    empresas.setSqlText(estornos::reversal::sqlEmpresas());
    empresas.open();
    texts.usuario = UsuarioBanco();
    // locate() does the check and also moves to the company's row, which the name is then read
    // from. The code is a floating-point number, so 'f' with precision 0 prints 7 as "7", with no
    // decimals or exponent.
    if (!empresas.locate(QStringLiteral("CODIGO_EMPRESA"), parameters.codigoEmpresa))
        fail(QStringLiteral("company %1 is not one that %2 may see")
                 .arg(parameters.codigoEmpresa, 0, 'f', 0)
                 .arg(texts.usuario));
    texts.empresa = empresas.fieldByName(QStringLiteral("RAZAO_SOCIAL"))->asString();

    texts.ano = QString::number(parameters.ano, 'f', 0);

    nemra::db::Query meses;
    meses.setDatabaseName(QStringLiteral("Data_Base"));
    meses.setSqlText(estornos::reversal::sqlMeses());
    meses.open();
    // As with the company, the row found here is the one the month's name is read from.
    if (!meses.locate(QStringLiteral("NUMERO"), parameters.mes))
        fail(QStringLiteral("the month list has no month %1").arg(parameters.mes));
    texts.mes = meses.fieldByName(QStringLiteral("MES"))->asString();
    return texts;
}

int printReversalReport(const ReversalParameters &parameters, OutputFile &output)
{
    const ReversalHeaderTexts texts = printHeaderTexts(parameters);

    // Declared before the run so that it is destroyed after it; the pipeline and the layout are
    // given the same owner and need no delete here.
    QObject owner;
    ReversalReportRun run(&owner);
    const ReversalReportRun::Choice choice = ReversalReportRun::choose(parameters.detalhe, parameters.tipo);
    // Read once, in order: in batches, never all held.
    run.query(choice).setForwardOnly(true);
    // The forward-only mode has to be set before this call, which runs the statement. The
    // reference is used by the pipeline and a handler below, so `run` must live until printing
    // ends.
    nemra::db::Query &query = run.run(parameters);
    // Thrown before output.open(), so an empty result does not even create a temporary file.
    if (query.isEmpty())
        throw NoDataError();

    auto *pipeline = estornos::reversal::makeReversalPipeline(choice, &query, &owner);
    Report *report = estornos::reversal::makeReversalLayout(choice, &owner, pipeline);
    // What the window's handlers do: the header, and the product columns per type group.
    QObject::connect(report, &Report::beforePrint, report, [report, choice, &texts] {
        // `texts` is captured by reference, which holds because the printing takes place inside
        // this function; `choice` is a copy.
        estornos::reversal::fillReversalHeader(*report, choice, texts, [] { return LogotipoEmpresa(); });
    });
    // Only this layout gets the handler on its type group's header band, which is looked up by
    // object name: renaming the band in the layout breaks the link.
    if (choice == ReversalReportRun::AnaliticoEstornoCredito) {
        auto *typeHeader = report->findChild<nemra::report::Band *>(QStringLiteral("ppGroupHeaderBand5"));
        QObject::connect(typeHeader, &nemra::report::Band::beforePrint, report, [report, &query] {
            // ORDER_TIPO is read each time the band is about to print, so the columns follow the
            // row the query stands on at that moment.
            estornos::reversal::showProductColumnsFor(
                *report, query.fieldByName(QStringLiteral("ORDER_TIPO"))->asFloat());
        });
    }

    // Must come before temporaryPath(), which is empty until open() has made the file. The
    // returned device is not used, since the PDF writer opens the file by name.
    output.open();
    report->printToPdf(output.temporaryPath());  // a throw leaves the output uncommitted
    output.commit();
    return report->lastDocument()->pageCount();
}

int printReport(const HostSettings &settings, const PrintRequest &request, OutputFile &output)
{
    // The host's connection, the login's rights, the connect sequence with the requested
    // company made current.
    const BatchSession session(settings, request.parameters.codigoEmpresa);
    // The session is a named local so that the connection lasts until the report is printed and
    // committed.
    return printReversalReport(request.parameters, output);
}

int runPrint(const HostOptions &options, const QStringList &arguments)
{
    QTextStream err(stderr);
    PrintRequest request;
    try {
        request = parsePrintArguments(arguments);
    } catch (const ReportUsageError &e) {
        err << "nemra-host print: " << QString::fromUtf8(e.what()) << "\n" << kUsage << Qt::endl;
        return 2;
    }
    // The target first: a bad one costs no database work.
    int refused = 0;
    // On null the reason is already on standard error and `refused` holds 2 or 1, so it is
    // returned without another message.
    const std::unique_ptr<OutputFile> output = checkedOutput(request.output, "nemra-host print", err, refused);
    if (!output)
        return refused;
    try {
        // Loading the settings is inside the try as well, so an exception from it ends in a
        // message and exit code 1. The page count is dropped.
        printReport(HostSettings::load(options.settingsFile), request, *output);
        return 0;
    } catch (const nemra::db::Error &e) {
        // Caught ahead of the general handler to get its own prefix; NoDataError goes to the
        // general one.
        err << "nemra-host print: database error: " << QString::fromUtf8(e.what()) << Qt::endl;
    } catch (const std::exception &e) {
        err << "nemra-host print: " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    // Both handlers end here. On return `output` is destroyed, which removes a temporary file that
    // was not committed.
    return 1;
}
