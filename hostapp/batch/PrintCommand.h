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
// The file is written beside the target under a temporary name and renamed over it only
// when complete: a failed print leaves no half-written file, and an existing file stays as
// it was. Exit codes: 0 written; 2 bad arguments; 1 database or output errors, and also
// when the statement returns no rows (nothing is written then, as the window prints
// nothing), each with a message on standard error.
#include "batch/ReportArguments.h"
#include "common/HostCommand.h"
#include "common/HostSettings.h"

#include "reports/reversal/ReversalHeader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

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

// Writes `target` through `write`, which gets a temporary file name beside it; the
// temporary file is renamed over the target once `write` returns, removed when it throws.
// The file gets the permissions a newly created file would have. Throws std::runtime_error
// when the folder cannot take the file.
void writeAtomically(const QString &target, const std::function<void(const QString &temporary)> &write);

// Runs the report on "Data_Base" (already attached) into `output`. Returns the page count.
// Throws NoDataError, nemra::db::Error, nemra::report::ReportError or std::runtime_error.
int printReversalReport(const estornos::reversal::ReversalParameters &parameters, const QString &output);

// Opens the host's connection with `settings` (current company: the requested one) and
// prints. Returns the page count.
int printReport(const HostSettings &settings, const PrintRequest &request);

// The subcommand as main.cpp calls it.
int runPrint(const HostOptions &options, const QStringList &arguments);
