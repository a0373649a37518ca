#pragma once
// The command line of nemra-host, read in two parts:
//
//   nemra-host [global options] [command [the command's own arguments]]
//
// Global options (--settings FILE, --module PATH, --screenshot FILE) are read only before
// the command word; everything after it belongs to the command, which parses it itself, so
// a value is never taken for an option of the other part ("export --output --settings"
// leaves --output without a value, it does not read a settings file). An option's value may
// not begin with "--" (a file of such a name can be given as ./--name). --help or -h before
// the command word, or as the first word after it, asks for the usage.
#include "common/HostCommand.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// A malformed command line; what() says what is wrong. The program exits with 2.
class CommandLineError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

struct CommandLine
{
    HostOptions options;
    QString command;        // empty: none (the main window)
    QStringList arguments;  // after the command word, untouched
    bool help = false;
};

// `arguments` without the program's name. Throws CommandLineError.
CommandLine parseCommandLine(const QStringList &arguments);

// For a command's parser: when `argument` is a global option given after the command word,
// the message that says where it goes; else empty.
QString misplacedGlobalOption(const QString &argument);

// A command's message for an argument it does not know: where a misplaced global option
// goes, else "unexpected argument ...".
QString unexpectedArgument(const QString &argument);

// True when `value`, the word after an option that needs one, cannot be its value: missing
// or beginning with "--".
bool isMissingValue(const QStringList &arguments, int valueIndex);
