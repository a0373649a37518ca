// Printing for real: the preview window's print button, the print dialog answered with the
// PDF virtual printer of the private print server that ./run starts (CUPS_SERVER), and the
// PDF that the queue made of the job, read back with poppler-utils.
#include "forms/TF_Preview.h"

#include "NemraTest.h"
#include "report/Band.h"
#include "report/Document.h"
#include "report/Label.h"
#include "report/MemoryDataSource.h"
#include "report/PageSetup.h"
#include "report/Report.h"
#include "report/SystemVariable.h"
#include "report/TextElement.h"
#include "ui/ServiceDoubles.h"
#include "widgets/SpeedButton.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using nemra::report::PageSetup;
using nemra::report::Report;
using nemra::report::SystemVariable;

namespace {

// A failure comes back as text too: a time-out after 60 seconds, a crash or a non-zero exit code
// gives "<pdftotext failed: ...>" with the program's error output. Callers need no error path of
// their own, because that text fails their comparisons and ends up in the test's message.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// MultilineOption makes ^ and $ match at every line of pdfinfo's output, so "Pages:   3" gives "3"
// wherever it stands. The key goes into the pattern unescaped and must hold no regular expression
// signs. An absent key, or a failed run, gives an empty string.
QString pdfInfo(const QString &file, const QString &key)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return re.match(run(QStringLiteral("pdfinfo"), {file})).captured(1).trimmed();
}

// Pages count from 1. The same number for -f and -l limits the output to that page, and the final
// "-" sends it to standard output, where run() reads it.
QString pageText(const QString &file, int page)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), file, QStringLiteral("-")});
}

// A report of numbered rows under a header with the title and "Página N de M".
struct RowsReport
{
    // Declared before the report, so it is destroyed after it: the report is given a pointer to
    // this member.
    nemra::report::MemoryDataSource data{{"ITEM"}};
    Report report;
    RowsReport(int rows, PageSetup::Orientation orientation, const QString &jobName)
    {
        // Rows count from 1, so the last one reads "linha 100 de 100" for 100 rows. The test
        // recognises the end of the report by that text.
        for (int i = 1; i <= rows; ++i)
            data.appendRow({QStringLiteral("linha %1 de %2").arg(i).arg(rows)});
        report.setDataSource(&data);
        report.pageSetup().setPaperSizeCode(9); // A4
        report.pageSetup().setOrientation(orientation);
        report.pageSetup().setMargins(10, 10, 10, 10);
        // The document name is the link to the finished file: waitForJob() searches for it as the
        // title part of the file name.
        report.pageSetup().setDocumentName(jobName);
        report.pageHeader()->setHeight(20);
        report.pageHeader()->addLabel("titulo", QStringLiteral("Relatório de impressão"), 0, 2,
                                      nemra::report::arial(12, true));
        report.pageHeader()->addSystemVariable("pagina", SystemVariable::Variable::PageNofM, 120, 2, 60,
                                               nemra::report::arial(9));
        // This height sets the rows per page. In portrait, 297 less margins of 20 and a header of
        // 20 leaves 257, and 257 / 6 gives 42 whole rows; in landscape, 210 - 40 = 170 gives 28.
        // Changing it, the margins or the header changes the page counts the test expects.
        report.detail()->setHeight(6);
        report.detail()->addDBText("item", "ITEM", 0, 0, 80, nemra::report::arial(10));
        report.setDeviceType(Report::DeviceType::Screen);
    }
};

} // namespace

class TestPrintQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void queueAsQtSeesIt();
    void printButtonPrintsOnTheQueue_data();
    void printButtonPrintsOnTheQueue();

private:
    // The file the queue made of the job named `jobName`, once it is complete.
    QString waitForJob(const QString &jobName);

    QString m_queue;
    QString m_outputDir;
    // Lives as long as the test object, so its call counts add up over the data rows. Checks
    // therefore compare with a count taken just before the click.
    nemra::ui::ServiceDoubles m_services;
};

void TestPrintQueue::initTestCase()
{
    m_queue = qEnvironmentVariable("NEMRA_PRINT_QUEUE");
    m_outputDir = qEnvironmentVariable("NEMRA_PRINT_OUTPUT_DIR");
    // A failure here makes Qt Test skip the other test functions, so none of them prints to an
    // unintended server. CUPS_SERVER only has to be set; the CUPS client library reads its value.
    QVERIFY2(!m_queue.isEmpty() && !m_outputDir.isEmpty() && qEnvironmentVariableIsSet("CUPS_SERVER"),
             "no print server: run the tests through ./run test, which starts one");
    QVERIFY2(QFileInfo(m_outputDir).isDir(), qPrintable(m_outputDir));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("poppler-utils (pdftotext, pdfinfo) are needed: ./run installs them");
}

void TestPrintQueue::queueAsQtSeesIt()
{
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(m_queue),
             qPrintable(QPrinterInfo::availablePrinterNames().join(QLatin1Char(','))));
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_queue);
    QVERIFY(!info.isNull());
    QCOMPARE(QPrinterInfo::defaultPrinterName(), m_queue);
    // Holds because Qt Test runs the slots in declaration order, so this test has not yet sent a
    // job to the queue.
    QCOMPARE(info.state(), QPrinter::Idle);
    // The sizes of the queue's driver, so a report's paper is printed as it was laid out.
    QList<QPageSize::PageSizeId> sizes;
    for (const QPageSize &s : info.supportedPageSizes())
        sizes << s.id();
    QVERIFY(sizes.contains(QPageSize::A4));
    QVERIFY(sizes.contains(QPageSize::Letter));
}

// Returns an empty string when 60 seconds pass without a result. qWaitFor() keeps handling events
// between looks, so the window stays alive meanwhile.
QString TestPrintQueue::waitForJob(const QString &jobName)
{
    // The backend names the file job-<id>-<title>.pdf and renames it into place when complete.
    const QString pattern = QStringLiteral("job-*-%1.pdf").arg(jobName);
    QString found;
    auto look = [&] {
        const QStringList files = QDir(m_outputDir).entryList({pattern}, QDir::Files);
        // Only a single match counts. With none or several the wait goes on, and an ambiguous
        // result ends as a time-out instead of an arbitrary file.
        if (files.size() == 1)
            found = QDir(m_outputDir).filePath(files.first());
        return !found.isEmpty();
    };
    return QTest::qWaitFor(look, 60000) ? found : QString();
}

// 100 portrait rows fill pages of 42, 42 and 16; 60 landscape rows fill 28, 28 and 4. A range of 0
// to 0 stands for the whole report.
void TestPrintQueue::printButtonPrintsOnTheQueue_data()
{
    QTest::addColumn<PageSetup::Orientation>("orientation");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("paper"); // pdfinfo's page size: the queue's A4 sheet, in whole points
    QTest::addColumn<QList<int>>("pages"); // the report's pages that reach paper

    // Three pages either way: 42 rows fit an A4 portrait page below the header, 28 a landscape one.
    QTest::newRow("portrait-all") << PageSetup::Orientation::Portrait << 100 << 0 << 0
                                  << QStringLiteral("595 x 842 pts (A4)") << QList<int>{1, 2, 3};
    QTest::newRow("portrait-range") << PageSetup::Orientation::Portrait << 100 << 2 << 3
                                    << QStringLiteral("595 x 842 pts (A4)") << QList<int>{2, 3};
    QTest::newRow("landscape-all") << PageSetup::Orientation::Landscape << 60 << 0 << 0
                                   << QStringLiteral("842 x 595 pts (A4)") << QList<int>{1, 2, 3};
}

void TestPrintQueue::printButtonPrintsOnTheQueue()
{
    QFETCH(PageSetup::Orientation, orientation);
    QFETCH(int, rows);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, paper);
    QFETCH(QList<int>, pages);

    // The process id keeps files of other runs apart and the data tag those of the other rows,
    // which waitForJob() needs to find exactly one match.
    const QString jobName = QStringLiteral("tst_print_queue-%1-%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QString::fromLatin1(QTest::currentDataTag()));
    // Declared before the form, so the form, which holds on to the report by pointer, is destroyed
    // first.
    RowsReport r(rows, orientation, jobName);
    TF_Preview form;
    form.AttachReport(&r.report);
    form.resize(800, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The report must have run before lastDocument() is used on the next line.
    QTRY_VERIFY(form.Executed);
    const int pageCount = r.report.lastDocument()->pageCount();
    QCOMPARE(pageCount, 3);

    // The answers must be in place before the click, because the dialog is asked while
    // mouseClick() is still running.
    m_services.printDialog.setAccept(true);
    m_services.printDialog.setPrinterName(m_queue);
    m_services.printDialog.setPageRange(from, to);
    const int messages = m_services.message.count();
    const int dialogs = m_services.printDialog.count();
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    QCOMPARE(m_services.printDialog.count(), dialogs + 1);
    QCOMPARE(m_services.printDialog.calls().last().options.maxPage, pageCount);
    QVERIFY2(m_services.message.count() == messages,
             qPrintable(m_services.message.count() ? m_services.message.last().text : QString()));

    const QString pdf = waitForJob(jobName);
    QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no job %1 in %2 (see the print server's log beside it)")
                                            .arg(jobName, m_outputDir)));
    // An unreadable file gives an empty value, which toInt() turns into 0 and which no data row
    // expects.
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), int(pages.size()));
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Page size")), paper);
    // Each printed page carries what the same page of the report's own PDF carries.
    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    r.report.printToPdf(reference);
    // The two files number pages differently. For "portrait-range", i = 0 compares page 1 of the
    // printed file with page 2 of the reference, which holds the whole report, and expects "Página
    // 2 de 3". simplified() ignores differences in spacing.
    for (int i = 0; i < pages.size(); ++i) {
        const int page = pages.at(i);
        const QString text = pageText(pdf, i + 1);
        QVERIFY2(text.contains(QStringLiteral("Relatório de impressão")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Página %1 de %2").arg(page).arg(pageCount)), qPrintable(text));
        QCOMPARE(text.simplified(), pageText(reference, page).simplified());
    }
    const QString first = pageText(pdf, 1);
    const QString last = pageText(pdf, int(pages.size()));
    if (pages.first() == 1)
        QVERIFY2(first.contains(QStringLiteral("linha 1 de %1\n").arg(rows)), qPrintable(first));
    if (pages.last() == pageCount)
        QVERIFY2(last.contains(QStringLiteral("linha %1 de %1").arg(rows)), qPrintable(last));
    else
        QVERIFY2(!last.contains(QStringLiteral("linha %1 de %1").arg(rows)), qPrintable(last));
    // The window shows what it showed before printing.
    QCOMPARE(r.report.deviceType(), Report::DeviceType::Screen);
}

NEMRA_TEST_MAIN(TestPrintQueue)
#include "tst_print_queue.moc"
