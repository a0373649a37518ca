#pragma once
// nemra-host print: the report the window would print, as a PDF file.
//
//   nemra-host [--settings FILE] print --type consumo|credito --detail analitico|sintetico
//              --company N --year YYYY --month MM --output FILE.pdf
//
// Same statement, layout and header fill as the report window: the header shows the
// company as the window's company box lists it (" 01 - name"), the year, the month's name
// or "<Todos>", the database user and the logo of the session's current company (the
// requested one, made current as the export does). A company the user may not see is
// refused, as the window would not list it.
//
// Before anything runs the target is checked as the export checks it (OutputFile: a regular
// file or none; standard output is refused, a PDF is not for a terminal), then the login's
// rights (ReportRights). The file is written beside the target under a temporary name and
// renamed over it only when complete: a failed print leaves no half-written file, and an
// existing file stays as it was, its permissions kept. Exit codes: 0 written; 2 bad arguments
// or a refused target; 1 missing rights, database or output errors, and also when the
// statement returns no rows (nothing is written then, as the window prints nothing), each
// with a message on standard error.
#include "reports/reversal/ReversalHeader.h"

#include "batch/ReportArguments.h"
#include "common/HostCommand.h"
#include "common/HostSettings.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class OutputFile;

struct PrintRequest
{
    estornos::reversal::ReversalParameters parameters;
    QString output;
};

// Throws ReportUsageError.
PrintRequest parsePrintArguments(const QStringList &arguments);

// The statement returned no rows; what() is the window's no-data text.
class NoDataError : public std::runtime_error
{
public:
    NoDataError();
};

// The header texts the window would fill for these parameters, read on "Data_Base".
// Throws std::runtime_error when the company is not one the user may see.
estornos::reversal::ReversalHeaderTexts printHeaderTexts(const estornos::reversal::ReversalParameters &parameters);

// Runs the report on "Data_Base" (already attached) into `output`, which is committed once
// the PDF is complete. Returns the page count. Throws NoDataError, nemra::db::Error,
// nemra::report::ReportError or std::runtime_error; the target then stays as it was.
int printReversalReport(const estornos::reversal::ReversalParameters &parameters, OutputFile &output);

// Opens the host's connection with `settings` (current company: the requested one), asks the
// login's rights and prints. Returns the page count.
int printReport(const HostSettings &settings, const PrintRequest &request, OutputFile &output);

// The subcommand as main.cpp calls it.
int runPrint(const HostOptions &options, const QStringList &arguments);
