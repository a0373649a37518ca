// nemra-host print: the argument checks it shares with export, and the program itself on a
// scratch database: the four reports as PDF files read back with pdftotext (title, header
// texts, figures, page count, the logo), and the failures (no rows, a company the user may
// not see, a database error, an unwritable folder) that leave no file, or the old one.
#include "reports/reversal/ReversalReportRun.h"
#include "session/SessionContext.h"

#include "LayoutTestSupport.h"
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "ReversalFixture.h"
#include "batch/PrintCommand.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace nemra::test;
using estornos::reversal::ReversalParameters;
using estornos::reversal::ReversalReportRun;

namespace {

// Tests the print command at two levels. arguments() calls parsePrintArguments() directly; the
// other tests run nemra-host through host() and look at the exit code, standard error and the file
// that is left. initTestCase() fills the one database they share, and printsEachReport() works out
// its expected figure by running the same report in this process. The finished PDF is read by
// outside programs through tool(), which on a failure gives a text beginning with < instead of
// stopping, so that a later check fails.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &file)
{
    // "Pages:" is not on pdfinfo's first line, so ^ has to match at each line's start. Without a
    // match captured(1) is empty and toInt() gives 0, which the caller's check for at least one
    // page turns down.
    const QRegularExpression re(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    return re.match(tool(QStringLiteral("pdfinfo"), {file})).captured(1).toInt();
}

} // namespace

class TestHostPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void arguments_data();
    void arguments();
    void printsEachReport_data();
    void printsEachReport();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void unwritableOutput();

private:
    struct Result
    {
        // -1 when the program crashed, which keeps a crash apart from the failure codes 1 and 2
        // that the tests expect.
        int exitCode;
        QString err;
    };
    // An empty rolePassword means the right one from the test settings; a case that needs the
    // login to fail passes a wrong one.
    Result host(const QStringList &arguments, const QString &rolePassword = QString());
    QStringList leftovers() const;

    std::unique_ptr<ScratchDatabase> m_db;
    QTemporaryDir m_dir;
    QString m_user;
};

void TestHostPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A failure in initTestCase() makes Qt Test skip the test functions. One program is looked for
    // on behalf of all three, since they come in the same package.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("poppler-utils (pdftotext, pdfinfo, pdfimages) are needed: ./run installs them");
    m_db = std::make_unique<ScratchDatabase>();
    m_db->admin().exec(QString::fromUtf8(reversalFixtureSql()));
    // Company 13 gets no grant, which the refused company in failuresLeaveNoFile_data() relies on.
    const TestSettings &s = TestSettings::get();
    // 10, 11 and 12, not every company (row 0, as the server scripts grant it).
    nemra::test::grantOnlyCompanies(m_db->admin(), s.appUser, {10, 11, 12});
    // The bitmap travels as hex text and decode() turns it back into bytes. printsEachReport()
    // later counts this picture in the PDF.
    m_db->admin().rows(QStringLiteral("UPDATE nemra_fis.empresa SET logotipo = decode($1, 'hex') "
                                      "WHERE codigo_empresa = 10"),
                       {QString::fromLatin1(bitmapBytes(40, 16).toHex())});
    // These movements fall in March and April 2024, so months 03 and 04 have something to print;
    // month 05 gets none here and serves as the case without rows.
    m_db->admin().exec("SELECT entrada(3, 10, '2024-03-08', 1, 2, 1000, 1000, 180);"
                       "SELECT saida(1, 10, '2024-03-10 14:00', 4, 1, 100, 0, 10, 5, p_cfop => '5910');"
                       "SELECT saida(2, 10, '2024-03-09 09:00', 1, 1, 400, 400, 72);"
                       "SELECT saida(5, 10, '2024-03-11', 2, 1, 1200, 1200, 216);"
                       "SELECT entrada(6, 10, '2024-04-08', 1, 2, 500, 500, 90)");
    ReportSession session(*m_db, 10);
    // Read while the session above is open; printsEachReport() looks for this name in the printed
    // text.
    m_user = UsuarioBanco();
}

void TestHostPrint::cleanupTestCase()
{
    m_db.reset();
}

TestHostPrint::Result TestHostPrint::host(const QStringList &arguments, const QString &rolePassword)
{
    const TestSettings &s = TestSettings::get();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A settings file named in the caller's shell must play no part: the login comes from the
    // variables set below.
    env.remove("NEMRA_SETTINGS");
    env.remove("QT_QPA_PLATFORM");  // the command needs no display of its own
    env.remove("DISPLAY");
    env.insert("NEMRA_DB_SERVER", m_db->serverName());
    env.insert("NEMRA_DB_USER", s.appUser);
    env.insert("NEMRA_DB_PASSWORD", s.appPassword);
    env.insert("NEMRA_ROLE_PASSWORD", rolePassword.isEmpty() ? s.rolePassword : rolePassword);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NEMRA_HOST_PROGRAM), QStringList{"print"} + arguments);
    // QFAIL() returns without a value and so does not fit a function that returns a Result;
    // qFatal() ends the whole test program instead.
    if (!p.waitForFinished(180000))
        qFatal("nemra-host did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// Temporary files a print left behind in the test folder.
QStringList TestHostPrint::leftovers() const
{
    // Files whose names begin with a dot are listed only with QDir::Hidden; without it the list
    // would be empty whatever was left behind.
    return QDir(m_dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

void TestHostPrint::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");  // empty: accepted
    const QStringList good{"--type", "consumo", "--detail", "sintetico", "--company", "10",
                           "--year", "2024",   "--month",  "03",        "--output",  "r.pdf"};
    // Takes an option and its value out of a copy of the list. The value goes first, while the
    // option still marks its place: --output is at 10, so r.pdf is removed at 11. With the option
    // gone first, indexOf() would give -1 and the removal would hit place 0, --type.
    auto without = [&](const QString &option) {
        QStringList a = good;
        a.removeAt(a.indexOf(option) + 1);
        a.removeOne(option);
        return a;
    };
    QTest::newRow("complete") << good << "";
    QTest::newRow("no output") << without("--output") << "--output is missing";
    QTest::newRow("export's flag is not print's") << good + QStringList{"--print-sql"} << "unknown argument --print-sql";
    // replaceInStrings() changes its list in place and goes through every string, hence the copy
    // and the anchors: ^03$ touches the month's value alone.
    QTest::newRow("shared checks: the month") << QStringList(good).replaceInStrings(QRegularExpression("^03$"), "13")
                                              << "--month must be";
}

void TestHostPrint::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    try {
        const PrintRequest r = parsePrintArguments(args);
        // Reached only when nothing was thrown, so a row that expects an error fails here.
        QVERIFY2(error.isEmpty(), "accepted arguments that should be refused");
        QCOMPARE(r.output, QStringLiteral("r.pdf"));
        QCOMPARE(r.parameters.codigoEmpresa, 10.0);
        QCOMPARE(r.parameters.mes, QStringLiteral("03"));
    } catch (const ReportUsageError &e) {
        // The reverse case: a row that should be accepted was refused, and the parser's own
        // message is shown.
        QVERIFY2(!error.isEmpty(), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

void TestHostPrint::printsEachReport_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("monthText");
    QTest::newRow("analitico consumo") << "consumo" << "analitico" << "03"
                                       << "Relatório Analítico de Estornos Consumo Próprio" << "MARÇO";
    QTest::newRow("analitico credito") << "credito" << "analitico" << "00"
                                       << "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico"
                                       << "<Todos>";
    QTest::newRow("sintetico consumo") << "consumo" << "sintetico" << "00"
                                       << "Relatório Sintético de Estornos Consumo Próprio" << "<Todos>";
    QTest::newRow("sintetico credito") << "credito" << "sintetico" << "04"
                                       << "Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético"
                                       << "ABRIL";
}

void TestHostPrint::printsEachReport()
{
    QFETCH(QString, type);
    QFETCH(QString, detail);
    QFETCH(QString, month);
    QFETCH(QString, title);
    QFETCH(QString, monthText);
    // Type and detail together differ in each row, so each report goes to a name not used before;
    // the permission check below needs a new file.
    const QString pdf = m_dir.filePath(type + u'-' + detail + QStringLiteral(".pdf"));
    const Result r = host({"--type", type, "--detail", detail, "--company", "10", "--year", "2024", "--month", month,
                           "--output", pdf});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(leftovers().isEmpty());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    // A file left readable to its owner alone (0600) fails here; 0666 less a umask of 022 gives
    // 0644, which others may read.
    QVERIFY2(f.permissions() & QFileDevice::ReadOther, "a new file with the usual permissions");

    // The same statement's figures, as the window's report would print them.
    ReportSession session(*m_db, 10);
    ReversalReportRun run;
    // The command's words become the report's numbers: analitico 0, sintetico 1, then consumo 0,
    // credito 1. The last row of the table thus gives {10, 2024, "04", 1, 1}.
    ReversalParameters p{10, 2024, month, detail == QLatin1String("analitico") ? 0 : 1,
                         type == QLatin1String("consumo") ? 0 : 1};
    const std::vector<Row> rows = rowsOf(run.run(p));
    // Must come before rows.front() below, which is undefined on an empty vector.
    QVERIFY(!rows.empty());
    // Synthetic: the grand total of the last column; analytic: the first month's ICMS to
    // reverse in its footer.
    double figure = num(rows.front(), "ICMS_ESTORNAR");
    if (p.detalhe == 1) {
        // Starts again from 0, as the loop adds the first row too and would otherwise count it
        // twice.
        figure = 0;
        for (const Row &row : rows)
            figure += num(row, p.tipo == 0 ? "ICMS_ESTORNAR" : "CREDITO_APROPRIADO");
    }

    // -layout keeps words that stand side by side on one line, so the expected texts are found
    // whole; the final - sends the text to standard output, where tool() reads it.
    const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const int pages = pdfPages(pdf);
    QVERIFY(pages >= 1);
    // arg() fills both %1 marks with the same number, so a report of 3 pages must contain "Página
    // 3 de 3", the numbering of its last page.
    for (const QString &expected : {title, QStringLiteral("10 - Matriz Teste"), QStringLiteral("2024"), monthText,
                                    m_user, brl(figure), QStringLiteral("Página %1 de %1").arg(pages)})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    // The current company's logo, once.
    const QStringList images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(u'\n', Qt::SkipEmptyParts);
    // A report of 2 pages gives 4 lines, and 4 - 2 = 2.
    QCOMPARE(images.size() - 2, pages);  // two heading lines, then one line per page it is drawn on
}

void TestHostPrint::failuresLeaveNoFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("rolePassword");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QStringList base{"--type", "consumo", "--detail", "analitico", "--company", "10", "--year", "2024"};
    // Exit code 1 stands for a run that failed, 2 for arguments that were refused.
    QTest::newRow("no rows") << base + QStringList{"--month", "05"} << QString() << 1
                             << "Não há dados para a Impressão do Relatório";
    QTest::newRow("a company the user may not see")
        << QStringList{"--type", "consumo", "--detail", "sintetico", "--company", "13", "--year", "2024", "--month", "00"}
        << QString() << 1 << "may not see company 13";
    // Month 03 has rows, so the wrong role password is what makes this run fail.
    QTest::newRow("database error") << base + QStringList{"--month", "03"} << "WRONGPASSWORDWRONGPASSWORD123" << 1
                                    << "database error";
    // The month needs two digits: 3 is refused where 03 is accepted.
    QTest::newRow("bad argument") << base + QStringList{"--month", "3"} << QString() << 2 << "--month must be";
}

void TestHostPrint::failuresLeaveNoFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, rolePassword);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // An earlier report under the same name stays as it was.
    const QString pdf = m_dir.filePath(QStringLiteral("kept.pdf"));
    {
        // The inner block closes the file, and so flushes it, before the program starts.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("earlier report");
    }
    const Result r = host(args + QStringList{"--output", pdf}, rolePassword);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Opened anew by name, so a file put in the old one's place would be noticed as well as one
    // rewritten.
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier report"));
    QVERIFY(leftovers().isEmpty());
}

void TestHostPrint::unwritableOutput()
{
    // A missing folder cannot take the file; a folder, a device or standard output is not a
    // PDF file's place, refused before any connection.
    const struct
    {
        QString target;
        // 1 when the name is acceptable but the file cannot be created there, 2 when the target
        // itself is refused.
        int exitCode;
        QString message;
    } cases[] = {
        {m_dir.filePath("no/such/folder/r.pdf"), 1, QStringLiteral("cannot write")},
        {m_dir.path(), 2, QStringLiteral("will not write")},
        {QStringLiteral("/dev/null"), 2, QStringLiteral("will not write")},
        {QStringLiteral("-"), 2, QStringLiteral("not standard output")},
    };
    for (const auto &c : cases) {
        // Apart from the target these arguments are valid and March has rows, so a failure can be
        // put down to the output.
        const Result r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024",
                               "--month", "03", "--output", c.target});
        QCOMPARE(r.exitCode, c.exitCode);
        QVERIFY2(r.err.contains(c.message), qPrintable(r.err));
    }
    QVERIFY(leftovers().isEmpty());
}

NEMRA_TEST_MAIN(TestHostPrint)
#include "tst_hostapp_print.moc"
