/*
 * Splits the program's words at the first one that does not begin with "-" and is not the value of
 * a global option. That word becomes the command, and those after it are copied without being
 * parsed. The commands' own parsers call the helpers here too, so both parts of the line refuse a
 * missing value by the same rule.
 */
#include "CommandLine.h"

namespace {

const char *const kGlobalOptions[] = {"--settings", "--module", "--screenshot"};

bool isGlobalOption(const QString &argument)
{
    for (const char *option : kGlobalOptions)
        if (argument == QLatin1String(option))
            return true;
    return false;
}

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

[[noreturn]] void fail(const QString &message)
{
    throw CommandLineError(message.toStdString());
}

} // namespace

bool isMissingValue(const QStringList &arguments, int valueIndex)
{
    // The bounds test comes first because at() must not be called past the end. An empty word does
    // not count as missing here; a caller that cannot use one tests for it.
    return valueIndex >= arguments.size() || arguments.at(valueIndex).startsWith(QLatin1String("--"));
}

QString misplacedGlobalOption(const QString &argument)
{
    if (!isGlobalOption(argument))
        return QString();
    return QStringLiteral("%1 is an option of nemra-host itself: give it before the command word "
                          "(nemra-host %1 ... <command> ...)")
        .arg(argument);
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    QStringList given;
    int i = 0;
    for (; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (isGlobalOption(a)) {
            if (given.contains(a))
                fail(QStringLiteral("%1 given twice").arg(a));
            given.append(a);
            if (isMissingValue(arguments, i + 1) || arguments.at(i + 1).isEmpty())
                fail(QStringLiteral("%1 needs a value").arg(a));
            const QString value = arguments.at(++i);
            if (a == QLatin1String("--settings"))
                line.options.settingsFile = value;
            else if (a == QLatin1String("--module"))
                line.options.modulePath = value;
            else
                line.options.screenshotFile = value;
        } else if (isHelp(a)) {
            // Does not end the loop: a bad option after --help still throws.
            line.help = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            fail(QStringLiteral("unknown option %1 (a command's own options go after the command word)").arg(a));
        } else {
            line.command = a;
            // Moves past the command word so that mid(i) starts at its first argument. Without a
            // command, i equals the size and the list stays empty.
            ++i;
            break;
        }
    }
    line.arguments = arguments.mid(i);
    if (!line.arguments.isEmpty() && isHelp(line.arguments.first()))
        line.help = true;
    return line;
}

QString unexpectedArgument(const QString &argument)
{
    const QString misplaced = misplacedGlobalOption(argument);
    return misplaced.isEmpty() ? QStringLiteral("unexpected argument %1").arg(argument) : misplaced;
}
