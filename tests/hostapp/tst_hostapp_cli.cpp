// nemra-host's command line: global options before the command word only, the command's own
// arguments after it untouched (a value is never taken for an option of the other part),
// --help before the command or right after it, and the program's answers to each.
#include "NemraTest.h"
#include "common/CommandLine.h"

#include <QProcess>

// Checks the command line at two levels. parse() hands word lists straight to parseCommandLine(),
// which either returns the parts or throws a CommandLineError whose text is compared in full.
// program() starts the built program and looks at its exit code and at what it writes to each
// stream, which also covers refusals made after parsing, such as an export option without its
// value. The data rows of each test fix the rule; the test bodies hold no cases of their own.
class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void program_data();
    void program();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("error");      // empty: accepted
    // Must keep the order of the list built in parse(), with help as "1" or "0". Rows that expect
    // an error leave this and the arguments empty, since parse() does not compare them then.
    QTest::addColumn<QStringList>("parsed");  // settings, module, screenshot, command, help
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing: the main window") << QStringList{} << "" << QStringList{"", "", "", "", "0"} << QStringList{};
    QTest::newRow("globals before the command")
        << QStringList{"--settings", "s.ini", "--module", "m.so", "--screenshot", "p.png", "report", "--modeless"}
        << "" << QStringList{"s.ini", "m.so", "p.png", "report", "0"} << QStringList{"--modeless"};
    QTest::newRow("a global option's word after the command belongs to the command")
        << QStringList{"export", "--type", "consumo", "--settings", "x.ini"} << ""
        << QStringList{"", "", "", "export", "0"} << QStringList{"--type", "consumo", "--settings", "x.ini"};
    QTest::newRow("export --output --settings: left to export, not read as settings")
        << QStringList{"export", "--output", "--settings"} << "" << QStringList{"", "", "", "export", "0"}
        << QStringList{"--output", "--settings"};
    // A word with two leading dashes is refused as a value, so --settings is reported instead of
    // swallowing --module as a file name.
    QTest::newRow("a value that is an option") << QStringList{"--settings", "--module", "m.so", "export"}
                                               << "--settings needs a value" << QStringList{} << QStringList{};
    QTest::newRow("a value missing at the end") << QStringList{"--module"} << "--module needs a value" << QStringList{}
                                                << QStringList{};
    // An empty word counts as a missing value, with the same message as no word at all.
    QTest::newRow("an empty value") << QStringList{"--settings", "", "export"} << "--settings needs a value"
                                    << QStringList{} << QStringList{};
    // A repeated option is an error; neither the first nor the last value wins silently.
    QTest::newRow("given twice") << QStringList{"--settings", "a", "--settings", "b"} << "--settings given twice"
                                 << QStringList{} << QStringList{};
    QTest::newRow("a command's option before the command")
        << QStringList{"--output", "x.csv", "export"}
        << "unknown option --output (a command's own options go after the command word)" << QStringList{}
        << QStringList{};
    // The counterpart of the refused "--module" above: one leading dash is still accepted as a
    // file name. With no command word, the command stays empty.
    QTest::newRow("a value beginning with one dash is a value") << QStringList{"--screenshot", "-x.png"} << ""
                                                                << QStringList{"", "", "-x.png", "", "0"} << QStringList{};
    QTest::newRow("help before the command") << QStringList{"--help"} << "" << QStringList{"", "", "", "", "1"}
                                             << QStringList{};
    // Help is recognised here and the word is still left among the command's arguments, so both
    // the flag and "-h" are expected.
    QTest::newRow("help right after the command") << QStringList{"export", "-h"} << ""
                                                  << QStringList{"", "", "", "export", "1"} << QStringList{"-h"};
    // Help counts only as the first word after the command. Here it is the second, so it goes to
    // export untouched and the flag stays "0".
    QTest::newRow("help as a value is a value") << QStringList{"export", "--output", "--help"} << ""
                                                << QStringList{"", "", "", "export", "0"}
                                                << QStringList{"--output", "--help"};
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, words);
    QFETCH(QString, error);
    QFETCH(QStringList, parsed);
    QFETCH(QStringList, arguments);
    try {
        const CommandLine line = parseCommandLine(words);
        // Reached only when nothing was thrown, so a row that expects an error fails here.
        QVERIFY2(error.isEmpty(), "accepted a command line that must be refused");
        QCOMPARE((QStringList{line.options.settingsFile, line.options.modulePath, line.options.screenshotFile,
                              line.command, line.help ? "1" : "0"}),
                 parsed);
        QCOMPARE(line.arguments, arguments);
    } catch (const CommandLineError &e) {
        // The opposite case: a row that expects acceptance was refused, and the parser's message
        // is shown as the reason.
        QVERIFY2(!error.isEmpty(), e.what());
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }
}

void TestCommandLine::program_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");  // in standard error
    QTest::addColumn<QString>("out");  // in standard output
    // The rows that add to these arguments expect a complaint about the added words, so everything
    // listed here must be acceptable to export.
    const QStringList exportArgs{"export", "--type", "consumo", "--detail", "sintetico", "--company", "1",
                                 "--year",  "2024",   "--month",   "01"};
    // parse_data() shows the parser accepting these words, so the refusal comes from export
    // itself, as the "nemra-host export:" prefix tells. Wrong usage ends with 2 throughout, help
    // with 0.
    QTest::newRow("export --output --settings") << exportArgs + QStringList{"--output", "--settings"} << 2
                                                << "nemra-host export: --output needs a value" << "";
    // The parser passes this on as an argument of export, and the user is then told where the
    // option belongs.
    QTest::newRow("--settings after the command word")
        << exportArgs + QStringList{"--settings", "x.ini"} << 2
        << "--settings is an option of nemra-host itself: give it before the command word" << "";
    QTest::newRow("a command's option before it") << QStringList{"--type", "consumo", "export"} << 2
                                                  << "unknown option --type" << "";
    QTest::newRow("unknown command") << QStringList{"exportar"} << 2 << "unknown command exportar" << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "" << "options, before the command word:";
    // Help goes to standard output, unlike the complaints, which go to standard error.
    QTest::newRow("export --help") << QStringList{"export", "--help"} << 0 << ""
                                   << "usage: nemra-host [options] export --type";
}

void TestCommandLine::program()
{
    QFETCH(QStringList, words);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, out);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points at a socket folder that does not exist, so a run that wrongly went on to connect
    // would fail instead of reaching a real cluster.
    env.insert("NEMRA_DB_SERVER", "host=/nonexistent");  // nothing may connect
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NEMRA_HOST_PROGRAM), words);
    QVERIFY(p.waitForFinished(60000));
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), exitCode);
    // Looks for a part of the text, not the whole. Every text contains the empty string, so an
    // empty column leaves that stream unchecked.
    QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
    QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
}

NEMRA_TEST_MAIN(TestCommandLine)
#include "tst_hostapp_cli.moc"
