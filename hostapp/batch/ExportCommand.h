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
// hh:mm:ss when they carry a time. Nulls are empty fields. A text cell (any column but a
// number's) that begins with =, +, -, @, a tab or a carriage return gets a leading
// apostrophe, so that a spreadsheet shows it as text instead of running it as a formula.
//
// Before anything runs: the target is checked (OutputFile: a regular file or none, or - for
// standard output), then the login's rights (ReportRights: the right "print" on the report
// window and the company). The statement is read forward-only, in batches, and the rows are
// written as they arrive: the memory used does not grow with the result. An analytic export
// of the whole year is read a month at a time, the months side by side on connections of
// their own (kMonthConnections), turned into CSV by a few threads (kReaders) and written in
// month order: every figure of an analytic row is its month's and the rows come by month, so
// these are the year's rows, and the server works out the later months while the first ones
// are written. The CSV made ahead of the writing is bounded (MonthHandOver).
// A file is written to a temporary file beside it and renamed only when complete, so a
// failed export leaves no complete-looking file (an existing file stays as it was). Standard
// output (no --output, or --output -) receives the rows as they come; after a failure midway
// it holds the rows written so far, and only the exit status tells.
// Bad arguments and refused targets exit with 2; missing rights, database and output errors
// with 1; each with a message on standard error.
#include "reports/reversal/ReversalReportRun.h"

#include "batch/ReportArguments.h"
#include "common/HostCommand.h"
#include "common/HostSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

class OutputFile;
class QIODevice;

namespace nemra::db {
class Query;
}

// Bad command-line arguments; what() says which.
using ExportUsageError = ReportUsageError;

struct ExportRequest
{
    estornos::reversal::ReversalParameters parameters;
    QString output;         // empty or "-": standard output
    bool printSql = false;  // --print-sql: only the statement, nothing runs
};

// Throws ExportUsageError.
ExportRequest parseExportArguments(const QStringList &arguments);

// The chosen statement exactly as the engine sends it to the server (after translation),
// with a comment naming the query and its numbered parameters and their values, so that it
// can be read, or run and EXPLAINed in psql. Nothing connects.
QString serverStatement(const estornos::reversal::ReversalParameters &parameters);

// One CSV field: the value in the export's text form, quoted when RFC 4180 requires it.
// Integers are written whole, a string (an exact decimal, see Field::exactValue) as it is;
// with `text` (a cell of a text column) a start that a spreadsheet reads as a formula is
// neutralised with a leading apostrophe.
QString csvField(const QVariant &value, bool text = false);
// A number in the export's text form (see above).
QString csvNumber(double value);
// Header and rows of an open query, from its first row on, written as they are read (a
// forward-only query reads its next batch as the rows run out). Returns the number of rows.
// Throws std::runtime_error when the device refuses data, nemra::db::Error when a batch
// cannot be read.
int writeCsv(nemra::db::Query &query, QIODevice &device);

// Opens the host's connection with `settings`, checks the rights, runs the connect sequence
// with the requested company current, reads the statement forward-only and writes its CSV
// to `output`, committed at the end. Returns the number of rows. Throws
// ReportRightsMissing (nothing run), nemra::db::Error or std::runtime_error (the output
// then uncommitted).
int exportReport(const HostSettings &settings, const ExportRequest &request, OutputFile &output);

// The subcommand as main.cpp calls it.
int runExport(const HostOptions &options, const QStringList &arguments);
