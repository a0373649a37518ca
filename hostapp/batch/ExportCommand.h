#pragma once
// nemra-host export: runs one of the four report statements and writes its rows as CSV.
//
//   nemra-host [--settings FILE] export --type consumo|credito --detail analitico|sintetico
//              --company N --year YYYY --month MM [--output FILE | --print-sql]
//
// CSV: UTF-8, RFC 4180 (fields with a comma, a double quote or a line break are quoted,
// quotes doubled, records end in CR LF), a header with the statement's column names in
// order. Numbers with a dot and no grouping: numeric and integer columns exactly as the
// server sent them, without fraction zeros at the end (99902024010000016, 12345678901234.56,
// 250 for 250.00); double-precision values rounded to at most 10 decimals and 15
// significant digits (what a double holds reliably) with trailing zeros dropped, so 175
// never reads 175.00000000000003. Dates as dd/mm/yyyy, followed by
// hh:mm:ss when they carry a time. Nulls are empty fields.
//
// The file is written to a temporary file beside it and renamed on success, so a failed
// export leaves no complete-looking file (an existing file stays as it was). Without
// --output the rows go to standard output, written only once the statement has run.
// Bad arguments exit with 2, database and output errors with 1, each with a message on
// standard error.
#include "batch/ReportArguments.h"
#include "common/HostCommand.h"
#include "common/HostSettings.h"

#include "reports/reversal/ReversalReportRun.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;

namespace nemra::db {
class Query;
}

// Bad command-line arguments; what() says which.
using ExportUsageError = ReportUsageError;

struct ExportRequest
{
    estornos::reversal::ReversalParameters parameters;
    QString output;         // empty: standard output
    bool printSql = false;  // --print-sql: only the statement, nothing runs
};

// Throws ExportUsageError.
ExportRequest parseExportArguments(const QStringList &arguments);

// The chosen statement exactly as the engine sends it to the server (after translation),
// with a comment naming the query and its numbered parameters and their values, so that it
// can be read, or run and EXPLAINed in psql. Nothing connects.
QString serverStatement(const estornos::reversal::ReversalParameters &parameters);

// One CSV field: the value in the export's text form, quoted when RFC 4180 requires it.
// Integers are written whole, a text (an exact decimal, see Query::cellExactValue) as it is.
QString csvField(const QVariant &value);
// A number in the export's text form (see above).
QString csvNumber(double value);
// Header and rows of an open query. Throws std::runtime_error when the device refuses data.
void writeCsv(const nemra::db::Query &query, QIODevice &device);

// Opens the host's connection with `settings` (current company: the requested one), runs
// the statement and writes the CSV to request.output, or to `standardOutput` when that is
// empty. Returns the number of rows. Throws nemra::db::Error or std::runtime_error.
int exportReport(const HostSettings &settings, const ExportRequest &request, QIODevice &standardOutput);

// The subcommand as main.cpp calls it.
int runExport(const HostOptions &options, const QStringList &arguments);
