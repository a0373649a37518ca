// PDF and printer output, read back with poppler-utils: page count, page size, text,
// embedded fonts; the printer device with a print dialog that answers without a window.
#include "AnalyticLayout.h"
#include "NemraTest.h"
#include "report/Band.h"
#include "report/Document.h"
#include "report/Label.h"
#include "report/MemoryDataSource.h"
#include "report/PdfDevice.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/SystemVariable.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace nemra::report;

namespace {

// Runs an external tool to its end and returns its standard output. On failure it returns a
// "<program failed: ...>" text with the tool's error output instead of throwing, so the caller's
// comparison fails and the reason shows up wherever the text itself is printed.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Covers a tool that cannot start, runs past 60 seconds, crashes or exits with a code other
    // than 0.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads one "Key:   value" line of pdfinfo's output. A key that is not there gives an empty
// string, which toInt() turns into 0.
QString pdfInfo(const QString &file, const QString &key)
{
    // MultilineOption lets ^ and $ match at each line. The colon after the key matters: "Pages"
    // cannot pick up the "Page size" line. The key goes into the pattern unescaped, so it must
    // hold no regex characters.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return re.match(run(QStringLiteral("pdfinfo"), {file})).captured(1).trimmed();
}

// Text of a single page, counted from 1: -f and -l name the same page and the final "-" sends the
// text to stdout. -layout keeps what stands side by side on the page on one text line, which the
// line-by-line checks rely on.
QString pageText(const QString &file, int page)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), file, QStringLiteral("-")});
}

// Bookmarks as poppler reads them: "page:title" in file order, with the nesting depth.
QStringList bookmarks(const QString &file)
{
    const QString xml = run(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-stdout"),
                                                         QStringLiteral("-i"), QStringLiteral("-q"), file});
    QStringList out;
    int depth = 0;
    // Three kinds of token are enough to follow the nesting: a list opens, a list closes, or an
    // item with its page and title. Titles are taken as they stand in the XML, with entities left
    // undecoded.
    const QRegularExpression token(QStringLiteral("<outline>|</outline>|<item page=\"(\\d+)\">([^<]*)</item>"));
    auto it = token.globalMatch(xml);
    while (it.hasNext()) {
        const auto m = it.next();
        // Items of the outermost list sit at depth 1 and get no mark; each further level adds one
        // ">". A page with a group under it thus reads "1:Página 1", then ">1:1".
        if (m.captured(0) == QStringLiteral("<outline>"))
            ++depth;
        else if (m.captured(0) == QStringLiteral("</outline>"))
            --depth;
        else
            out << QStringLiteral("%1%2:%3").arg(QString(depth - 1, u'>'), m.captured(1), m.captured(2));
    }
    return out;
}

// A report of `rows` one-line rows with "Página N de M" in the footer.
struct NumberedReport
{
    // Declared before report, which is given its address, so that it is destroyed after it.
    MemoryDataSource data{{"ITEM"}};
    Report report;
    explicit NumberedReport(int rows, int perPage = 10)
    {
        // Rows count from 1, so with ten to a page "linha 11" is the first row of page 2.
        for (int i = 1; i <= rows; ++i)
            data.appendRow({QStringLiteral("linha %1").arg(i)});
        // Margins 10, footer 5, rows of 5 mm.
        report.pageSetup().setCustomPaperSize(100, 10 + 5 + 5 * perPage);
        report.pageSetup().setMargins(5, 5, 5, 5);
        report.setDataSource(&data);
        report.pageFooter()->setHeight(5);
        report.pageFooter()->addSystemVariable("pag", SystemVariable::Variable::PageNofM, 0, 0, 60, arial(8));
        report.detail()->setHeight(5);
        report.detail()->addDBText("item", "ITEM", 0, 0, 60, arial(8));
    }
};

} // namespace

// Qt Test calls the private slots in the order declared, initTestCase first, and runs paperSizes
// once for each row of paperSizes_data.
class TestPdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void analyticLayoutReadsBack();
    void paperSizes_data();
    void paperSizes();
    void printerToFileWithPageRange();
    void printDialogCancelledPrintsNothing();
    void printToFileMustBeAllowed();
    void pdfFileDeviceAndDefaultFileName();
    void unwritableFileIsAnError();

private:
    // Shared by all tests and removed with the object; each test uses file names of its own.
    QTemporaryDir m_dir;
};

void TestPdf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A failure here makes Qt Test skip the remaining test functions instead of failing each one.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("poppler-utils (pdftotext, pdfinfo) are needed: ./run installs them");
}

void TestPdf::analyticLayoutReadsBack()
{
    MemoryDataSource data;
    fixtures::fillAnalyticRows(data, {2, 2, 12, 3});
    auto report = fixtures::makeAnalyticReport(&data);
    // A fixed print time makes the header text predictable: day first, and the hour without a
    // leading zero, as in "01/06/2024 8:05".
    report->setPrintDateTime(QDateTime(QDate(2024, 6, 1), QTime(8, 5)));
    const QString file = m_dir.filePath(QStringLiteral("analitico.pdf"));
    // Generated once and then written, so the page count compared below belongs to the very
    // document in the file.
    const auto doc = report->generate();
    PdfDevice::write(*doc, file);

    const int pages = doc->pageCount();
    QVERIFY(pages >= 3);
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")).toInt(), pages);
    // Letter turned sideways: 11 x 8.5 inches at 72 points to the inch.
    QVERIFY2(pdfInfo(file, QStringLiteral("Page size")).startsWith(QStringLiteral("792 x 612 pts")),
             qPrintable(pdfInfo(file, QStringLiteral("Page size"))));
    QCOMPARE(pdfInfo(file, QStringLiteral("Title")), QStringLiteral("Report"));

    const QString first = pageText(file, 1);
    for (const char *expected : {"Relatório Analítico de Estornos Consumo Próprio", "Ano Calendário: 2024",
                                 "FIS007", "JANEIRO", "TIPO 1 - CONSUMO PRÓPRIO", "Valor Contábil",
                                 "Alíq ICMS", "VELMORIX Software", "01/06/2024 8:05"})
        QVERIFY2(first.contains(QString::fromUtf8(expected)), expected);
    // The first invoice: its number on its first item line only.
    const QStringList lines = first.split(u'\n');
    // Returns the first line of page 1 that holds the text, or an empty string when there is none.
    auto lineWith = [&](const QString &needle) {
        for (const QString &l : lines)
            if (l.contains(needle))
                return l;
        return QString();
    };
    // The space after the 1 keeps the search from matching product numbers that begin with 1, such
    // as 10 or 12.
    QVERIFY(lineWith(QStringLiteral("PRODUTO DE CONSUMO 1 ")).contains(QStringLiteral("100001")));
    QVERIFY(lineWith(QStringLiteral("PRODUTO DE CONSUMO 1 ")).contains(QStringLiteral("101,00")));
    QVERIFY(!lineWith(QStringLiteral("PRODUTO DE CONSUMO 2 ")).contains(QStringLiteral("100001")));
    QVERIFY(lineWith(QStringLiteral("PRODUTO DE CONSUMO 4 ")).contains(QStringLiteral("100002")));

    for (int p = 1; p <= pages; ++p)
        QVERIFY2(pageText(file, p).contains(QStringLiteral("Página %1 de %2").arg(p).arg(pages)),
                 qPrintable(QString::number(p)));
    // Bookmarks: pages, and under them the month, type and invoice breaks starting there.
    const QStringList marks = bookmarks(file);
    // One branch followed down all four levels: page, month, type, invoice.
    QCOMPARE(marks.mid(0, 4), QStringList({"1:Página 1", ">1:1", ">>1:TIPO 1 - CONSUMO PRÓPRIO", ">>>1:1"}));
    // Nested entries start with ">", so the anchored pattern counts top-level bookmarks only, one
    // for each page.
    QCOMPARE(marks.filter(QRegularExpression(QStringLiteral("^\\d+:Página"))).size(), pages);
    QCOMPARE(marks.filter(QStringLiteral("TIPO 2 - CONSUMO PRÓPRIO")).size(), 2); // once per month

    // Month footer of the last month, with the month's values.
    const QString last = pageText(file, pages);
    QVERIFY(last.contains(QStringLiteral("Total Mês")));
    QVERIFY(last.contains(QStringLiteral("FEVEREIRO")));
    QVERIFY(last.contains(QStringLiteral("-1.235,50")));
    QVERIFY(last.contains(QStringLiteral("12,346%")));

    // Every font is embedded, and only the glyphs used: the file is smaller than the three
    // Liberation fonts it draws with.
    const QStringList fonts = run(QStringLiteral("pdffonts"), {file}).split(u'\n').mid(2);
    int embedded = 0;
    for (const QString &row : fonts) {
        if (row.trimmed().isEmpty())
            continue;
        // Searched for inside the row because an embedded subset carries a prefix before the font
        // name.
        QVERIFY2(row.contains(QStringLiteral("LiberationSans")), qPrintable(row));
        // The three yes/no columns are embedded, subset and Unicode map. The first and last must
        // be yes; without the map, text could not be reliably extracted. The subset column may say
        // either, since the size check below covers it.
        QVERIFY2(row.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\b"))), qPrintable(row));
        ++embedded;
    }
    QCOMPARE(embedded, 3);
    qint64 fontBytes = 0;
    // fc-match prints the path of the installed font file with no line break, so its output serves
    // directly as a file name.
    for (const char *pattern : {"Liberation Sans", "Liberation Sans:bold", "Liberation Sans:italic"})
        fontBytes += QFileInfo(run(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"),
                                                               QString::fromLatin1(pattern)}))
                         .size();
    // A file that is not found counts as 0 bytes, so this shows that real fonts were measured
    // before their sum is used as a limit.
    QVERIFY(fontBytes > 300000);
    QVERIFY2(QFileInfo(file).size() < fontBytes / 2, qPrintable(QString::number(QFileInfo(file).size())));
}

// Sizes as pdfinfo prints them, in whole points: A4 is 210 mm wide, 210 / 25.4 * 72 = 595.28,
// shown as 595. The paper name stays the same in landscape.
void TestPdf::paperSizes_data()
{
    QTest::addColumn<int>("paperCode");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("A4 portrait") << 9 << false << "595 x 842 pts (A4)";
    QTest::newRow("A4 landscape") << 9 << true << "842 x 595 pts (A4)";
    QTest::newRow("Letter portrait") << 1 << false << "612 x 792 pts (letter)";
    QTest::newRow("Letter landscape") << 1 << true << "792 x 612 pts (letter)";
}

void TestPdf::paperSizes()
{
    QFETCH(int, paperCode);
    QFETCH(bool, landscape);
    QFETCH(QString, pageSize);
    Report r;
    r.pageSetup().setPaperSizeCode(paperCode);
    // Set before printableWidth() is read for the label, so that the label spans the turned page.
    if (landscape)
        r.pageSetup().setOrientation(PageSetup::Orientation::Landscape);
    r.pageHeader()->setHeight(10);
    // Right-aligned at the right margin: visible only if the page is as wide as it says.
    r.pageHeader()->addLabel("l", QStringLiteral("Relação Inconsistências Contabilização"), 0, 0, arial(12, true),
                             Qt::AlignRight, r.pageSetup().printableWidth());
    // The flag is written as 0 or 1, as in "paper-9-1.pdf", which gives each data row its own
    // file.
    const QString file = m_dir.filePath(QStringLiteral("paper-%1-%2.pdf").arg(paperCode).arg(landscape));
    r.printToPdf(file);
    QCOMPARE(pdfInfo(file, QStringLiteral("Page size")), pageSize);
    // A report without a data source still yields one page with its header.
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
    QVERIFY(pageText(file, 1).contains(QStringLiteral("Relação Inconsistências Contabilização")));
}

void TestPdf::printerToFileWithPageRange()
{
    NumberedReport n(45); // 5 pages
    n.report.setAllowPrintToFile(true);
    n.report.setDeviceType(Report::DeviceType::Printer);
    const QString file = m_dir.filePath(QStringLiteral("impresso.pdf"));
    PrintDialogOptions asked;
    QString jobName;
    n.report.setPrintDialogHook([&](QPrinter &printer, PrintDialogOptions &o) {
        // Copied before the hook changes anything, to check what the report offers the dialog.
        asked = o;
        jobName = printer.docName();
        o.fromPage = 2;
        o.toPage = 3;
        o.printToFile = true;
        o.fileName = file;
        return true;
    });
    QVERIFY(n.report.print());
    QCOMPARE(jobName, QStringLiteral("Report"));
    QCOMPARE(asked.minPage, 1);
    QCOMPARE(asked.maxPage, 5);
    QVERIFY(asked.allowPrintToFile);
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    // Page 1 of the file is page 2 of the report: printing a range keeps the original numbers and
    // the total of 5.
    QVERIFY(pageText(file, 1).contains(QStringLiteral("Página 2 de 5")));
    QVERIFY(pageText(file, 1).contains(QStringLiteral("linha 11")));
    QVERIFY(pageText(file, 2).contains(QStringLiteral("Página 3 de 5")));
    // Bookmarks of the printed pages only, pointing at their place in the file.
    QCOMPARE(bookmarks(file), QStringList({"1:Página 2", "2:Página 3"}));
}

void TestPdf::printDialogCancelledPrintsNothing()
{
    NumberedReport n(3);
    n.report.setAllowPrintToFile(true);
    n.report.setDeviceType(QStringLiteral("printer"));
    const QString file = m_dir.filePath(QStringLiteral("cancelado.pdf"));
    int calls = 0;
    // The process-wide dialog serves reports that have none of their own.
    Report::setDefaultPrintDialogHook([&](QPrinter &, PrintDialogOptions &o) {
        ++calls;
        o.printToFile = true;
        o.fileName = file;
        // False means cancelled, so the file choice filled in above must have no effect.
        return false;
    });
    QVERIFY(!n.report.print());
    // The hook is process-wide and refers to this function's local variables; left in place it
    // would outlive them and answer for later reports.
    Report::setDefaultPrintDialogHook({});
    QCOMPARE(calls, 1);
    QVERIFY(!QFile::exists(file));
}

// The dialog asks for a file, but setAllowPrintToFile was not called: print() must throw, and no
// file may appear.
void TestPdf::printToFileMustBeAllowed()
{
    NumberedReport n(3);
    n.report.setDeviceType(Report::DeviceType::Printer);
    const QString file = m_dir.filePath(QStringLiteral("proibido.pdf"));
    n.report.setPrintDialogHook([&](QPrinter &, PrintDialogOptions &o) {
        o.printToFile = true;
        o.fileName = file;
        return true;
    });
    QVERIFY_THROWS_EXCEPTION(ReportError, n.report.print());
    QVERIFY(!QFile::exists(file));
}

void TestPdf::pdfFileDeviceAndDefaultFileName()
{
    // The placeholder becomes the user's documents folder and the backslash a forward slash.
    QCOMPARE(Report::expandFileName(QStringLiteral("($MyDocuments)\\Report.pdf")),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Report.pdf"));
    // Ten rows fill the first page, so rows 11 and 12 fall on the second.
    NumberedReport n(12);
    QCOMPARE(n.report.textFileName(), QStringLiteral("($MyDocuments)\\Report.pdf"));
    QCOMPARE(n.report.defaultFileDeviceType(), QStringLiteral("PDF"));
    const QString file = m_dir.filePath(QStringLiteral("arquivo.pdf"));
    n.report.setDeviceType(QStringLiteral("PDFFile"));
    n.report.setTextFileName(file);
    QVERIFY(n.report.print());
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    QVERIFY(pageText(file, 2).contains(QStringLiteral("linha 12")));
    QCOMPARE(bookmarks(file).size(), 2);

    // The same report printed again to the same file, now without bookmarks; the page count shows
    // that the pages themselves are unaffected.
    n.report.setOutlineEnabled(false);
    QVERIFY(n.report.print());
    QVERIFY(bookmarks(file).isEmpty());
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
}

// The folder does not exist, so the file cannot be created and the failure must reach the caller
// as a ReportError.
void TestPdf::unwritableFileIsAnError()
{
    NumberedReport n(1);
    QVERIFY_THROWS_EXCEPTION(ReportError, n.report.printToPdf(QStringLiteral("/nonexistent-dir/x/relatorio.pdf")));
}

// The class is declared in a .cpp file, so its moc output has to be included below for the slots
// to be found.
NEMRA_TEST_MAIN(TestPdf)
#include "tst_pdf.moc"
