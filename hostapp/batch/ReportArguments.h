#pragma once
// The command-line arguments the batch report commands share (export, print):
//
//   --type consumo|credito --detail analitico|sintetico --company N --year YYYY --month MM
//   [--output FILE]
//
// plus the flags a command adds of its own (export's --print-sql). Every option at most
// once; anything else is refused with a message naming it.
#include "reports/reversal/ReversalReportRun.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// Bad command-line arguments; what() says which. Commands exit with 2 on it.
class ReportUsageError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

struct ReportArguments
{
    estornos::reversal::ReversalParameters parameters;
    QString output;            // --output's value (never empty when given)
    bool outputGiven = false;
    QStringList flags;         // the command's own flags that were given
};

// Throws ReportUsageError.
ReportArguments parseReportArguments(const QStringList &arguments, const QStringList &flags = {});

[[noreturn]] void reportUsageError(const QString &message);
