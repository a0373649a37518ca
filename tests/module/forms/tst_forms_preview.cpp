// TF_Preview: deferred generation on the page field's first focus, the typed page, the
// navigation buttons and keys, the zoom list, printing, the menu's keys, and the modal run
// with its release through runPreview(); a long report open at its first page while the
// rest is laid out (the last page, errors, closing, printing on the way).
#include "forms/NumEdit.h"
#include "forms/TF_Preview.h"

#include "NemraTest.h"
#include "report/Band.h"
#include "report/Document.h"
#include "report/MemoryDataSource.h"
#include "report/PageViewer.h"
#include "report/Report.h"
#include "report/SystemVariable.h"
#include "report/TextElement.h"
#include "ui/ServiceDoubles.h"
#include "widgets/SpeedButton.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

using nemra::report::PageViewer;
using nemra::report::Report;

namespace {

// Rows that can refuse to open a number of times (a failing generation).
class FlakySource : public nemra::report::MemoryDataSource
{
public:
    using MemoryDataSource::MemoryDataSource;
    // How many of the coming open() calls throw. Each refusal uses one up, so a value of 1 fails
    // the first run and lets the second succeed.
    int failures = 0;
    void open() override
    {
        // Throws before the base class is reached, so a refused opening does not show in
        // openCount().
        if (failures > 0) {
            --failures;
            throw std::runtime_error("fonte indisponível");
        }
        MemoryDataSource::open();
    }
};

// Four A4 pages of ten rows each.
struct SmallReport
{
    // Declared before the report that points to it, so it is destroyed after the report.
    FlakySource data{{"ITEM"}};
    Report report;
    SmallReport()
    {
        for (int i = 1; i <= 40; ++i)
            data.appendRow({QStringLiteral("linha %1").arg(i)});
        data.setCloseWhenDone(true); // so openCount() counts the runs
        report.setDataSource(&data);
        report.pageSetup().setPaperSizeCode(9);
        report.pageSetup().setMargins(10, 10, 10, 10);
        // A4 is 297 high; less two margins of 10 that leaves 277, and less this header 50. Rows of
        // height 5 then make ten to a page, so 40 rows fill four pages.
        report.pageHeader()->setHeight(227);
        report.detail()->setHeight(5);
        report.detail()->addDBText("item", "ITEM", 0, 0, 60, nemra::report::arial(8));
        report.setDeviceType(Report::DeviceType::Screen);
    }
};

// The preview shown without a modal run, its report attached as Execute does.
struct Shown
{
    // Comes before the form, so the report and its rows outlive the window that shows them.
    SmallReport r;
    TF_Preview form;
    explicit Shown(int failures = 0)
    {
        r.data.failures = failures;
        // Attaching only hands over the report. Nothing is generated until the page field gets the
        // focus.
        form.AttachReport(&r.report);
        form.resize(800, 600);
    }
    bool show()
    {
        form.show();
        return QTest::qWaitForWindowActive(&form);
    }
    PageViewer *viewer() const { return form.ppViewer1; }
    int page() const { return form.ppViewer1->absolutePageNo(); }
};

// Rows that count every call made on them.
class WatchedSource : public nemra::report::MemoryDataSource
{
public:
    using MemoryDataSource::MemoryDataSource;
    // mutable because eof() and value() are const and have to count as well. An unchanged number
    // over a stretch of time shows that nobody touched the rows.
    mutable int calls = 0;
    void open() override { ++calls, MemoryDataSource::open(); }
    void close() override { ++calls, MemoryDataSource::close(); }
    void first() override { ++calls, MemoryDataSource::first(); }
    void next() override { ++calls, MemoryDataSource::next(); }
    bool eof() const override { return ++calls, MemoryDataSource::eof(); }
    // Overriding one value() hides the other overloads of the base class; the using-declaration
    // after it brings them back.
    QVariant value(int index) const override { return ++calls, MemoryDataSource::value(index); }
    using MemoryDataSource::value;
};

// About 300 A4 pages of ten rows, "Página N de M" at their feet, laid out a page per trip
// through the event loop; the detail's handler can fail at a given row.
struct LongPreview
{
    WatchedSource data{{"ITEM"}};
    Report report;
    TF_Preview form;
    // Pages of a complete run made in the constructor, so the tests compare with a measured count
    // instead of a fixed one. That run also accounts for the first opening of the data.
    int total = 0;
    // Number of the detail row being printed, from 1 within each run.
    int row = 0;
    // The row at which the detail handler throws. The row number is at least 1 when compared, so
    // -1 never matches.
    int failAt = -1;
    LongPreview()
    {
        for (int i = 1; i <= 3000; ++i)
            data.appendRow({QStringLiteral("linha %1").arg(i)});
        data.setCloseWhenDone(true);
        report.setDataSource(&data);
        report.pageSetup().setPaperSizeCode(9);
        report.pageSetup().setMargins(10, 10, 10, 10);
        // The height of 277 between the margins, less 217 here and 10 for the footer, again leaves
        // 50, or ten rows of 5. The 3000 rows thus make about 300 pages.
        report.pageHeader()->setHeight(217);
        report.detail()->setHeight(5);
        report.detail()->addDBText("item", "ITEM", 0, 0, 60, nemra::report::arial(8));
        report.pageFooter()->setHeight(10);
        report.pageFooter()->addSystemVariable("pagina", nemra::report::SystemVariable::Variable::PageNofM, 100, 2,
                                               90, nemra::report::arial(8), Qt::AlignRight);
        report.setDeviceType(Report::DeviceType::Screen);
        // Starts the count again for each run. Without it the second run would go on from 3000,
        // and a failAt of 1500 would never be met.
        QObject::connect(&report, &Report::beforePrint, &report, [this] { row = 0; });
        QObject::connect(report.detail(), &nemra::report::Band::beforePrint, &report, [this] {
            if (++row == failAt)
                throw std::runtime_error("falha na linha");
        });
        // Runs while failAt is still -1, so this reference run cannot hit the failure that a test
        // sets up later.
        total = report.generate()->pageCount();
        // Makes the viewer give control back to the event loop between pages, so that a test can
        // act while the layout is under way.
        form.ppViewer1->setLayoutSlice(0);
        form.AttachReport(&report);
        form.resize(800, 600);
    }
    // Shows the window and returns once its first page is on the screen, the rest still
    // being laid out.
    bool showFirstPage()
    {
        form.show();
        // The conditions are tried in order. The last one also makes the result false if the whole
        // report was finished already, since the tests would then not meet the state they are
        // about.
        return QTest::qWaitForWindowActive(&form)
            && QTest::qWaitFor([&] { return form.ppViewer1->pageCount() > 0; }, 5000)
            && form.ppViewer1->isGenerating();
    }
    PageViewer *viewer() const { return form.ppViewer1; }
};

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowDescription();
    void generatesOnceOnFirstFocus();
    void failedGenerationIsRetriedOnNextFocus();
    void zoomEntries_data();
    void zoomEntries();
    void typedPage_data();
    void typedPage();
    void navigationButtons();
    void keyTable_data();
    void keyTable();
    void printing();
    void menuKeys();
    void executeRunsModallyAndIsReleased();
    void releasedWhenExecuteFails();
    void longReportOpensAtItsFirstPage();
    void ctrlEndWaitsForTheLastPage();
    void layoutErrorReachesTheErrorHandling();
    void closingStopsTheLayout();
    void printingWaitsForTheLayout();

private:
    // Shared by all the tests, so recorded messages and dialogs pile up. Tests clear the messages
    // first or compare the count with one taken before.
    nemra::ui::ServiceDoubles m_services;
};

void TestPreview::windowDescription()
{
    TF_Preview form;
    QCOMPARE(form.objectName(), QStringLiteral("F_Preview"));
    QCOMPARE(form.caption(), QStringLiteral("Visualização"));
    QStringList entries;
    for (int i = 0; i < form.AdrockComboBox1->count(); ++i)
        entries << form.AdrockComboBox1->itemText(i);
    // The order matters as well as the texts: the first entry is the one shown after opening, and
    // it matches the viewer's initial page-width zoom.
    QCOMPARE(entries, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%",
                                   "50%", "75%", "100%", "150%"}));
    QVERIFY(!form.AdrockComboBox1->isEditable());
    QCOMPARE(form.NumEdit1->Alignment(), TNumEdit::TAlignment::Center);
    QCOMPARE(form.NumEdit1->Decimals(), quint8(0));
    QCOMPARE(form.NumEdit1->text(), QStringLiteral("1"));
    QVERIFY(form.NumEdit1->font().bold());
    QCOMPARE(form.L_Status->text(), QStringLiteral("..."));
    QCOMPARE(form.ppViewer1->pageBorder(), 30);
    QCOMPARE(form.ppViewer1->zoomSetting(), PageViewer::ZoomSetting::PageWidth);
    const QList<QPair<QString, QString>> hints = {
        {"B_Sair", "Fechar a janela"},         {"B_Imprime", "Imprimir o relatório"},
        {"SpeedButton3", "Primeira página"},   {"SpeedButton4", "Página anterior"},
        {"SpeedButton5", "Próxima página"},    {"SpeedButton6", "Última página"},
    };
    // The buttons are looked up by object name, so a renamed button fails here with its name in
    // the message.
    for (const auto &[name, hint] : hints) {
        auto *button = form.findChild<nemra::widgets::SpeedButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->hint(), hint);
    }
    QCOMPARE(form.B_Sair->caption(), QStringLiteral("&Sair"));
    QCOMPARE(form.B_Imprime->caption(), QStringLiteral("&Imprime"));
    QCOMPARE(form.NumEdit1->toolTip(), QStringLiteral("Ir para a página ..."));
}

// One opening of the data stands for one run of the report, since the source is closed after each.
// The count has to stay at 1 however often the page field gets the focus.
void TestPreview::generatesOnceOnFirstFocus()
{
    Shown s;
    QCOMPARE(s.r.data.openCount(), 0); // nothing before the window opens
    QVERIFY(s.show());
    // Generation starts from the focus event and not from show(), so its end is waited for.
    QTRY_VERIFY(s.form.Executed);
    QVERIFY(s.form.NumEdit1->hasFocus());
    QCOMPARE(s.r.data.openCount(), 1);
    QCOMPARE(s.viewer()->pageCount(), 4);
    QCOMPARE(s.form.NumEdit1->text(), QStringLiteral("1"));
    QCOMPARE(s.form.L_Status->text(), QStringLiteral("Página 1 de 4"));
    QCOMPARE(s.form.AdrockComboBox1->currentIndex(), 0);

    // The focus has to leave the field and come back, or no second entry would take place.
    // Executed is true by then, and the report must not run again.
    s.form.AdrockComboBox1->setFocus();
    QTRY_VERIFY(s.form.AdrockComboBox1->hasFocus());
    s.form.NumEdit1->setFocus();
    QTRY_VERIFY(s.form.NumEdit1->hasFocus());
    QCOMPARE(s.r.data.openCount(), 1);
    QCOMPARE(m_services.message.count(), 0);
}

void TestPreview::failedGenerationIsRetriedOnNextFocus()
{
    m_services.message.clear();
    // One refused opening: the first focus ends in a message with Executed still false, and the
    // next focus may try again.
    Shown s(1);
    QVERIFY(s.show());
    QTRY_COMPARE(m_services.message.count(), 1);
    QVERIFY(m_services.message.last().text.contains(QStringLiteral("fonte indisponível")));
    QVERIFY(!s.form.Executed);
    QVERIFY(s.form.isVisible());
    QCOMPARE(s.viewer()->pageCount(), 0);

    s.form.AdrockComboBox1->setFocus();
    QTRY_VERIFY(s.form.AdrockComboBox1->hasFocus());
    s.form.NumEdit1->setFocus();
    QTRY_VERIFY(s.form.Executed);
    // Only the successful opening is counted, so 1 here means exactly one retry after the refusal.
    QCOMPARE(s.r.data.openCount(), 1);
    QCOMPARE(s.viewer()->pageCount(), 4);
    QCOMPARE(m_services.message.count(), 1);
}

void TestPreview::zoomEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("setting");
    // 0 marks the entries that fit the page to the window, whose percentage depends on the window
    // size.
    QTest::addColumn<int>("percent"); // of a Percentage setting

    const int width = int(PageViewer::ZoomSetting::PageWidth);
    const int whole = int(PageViewer::ZoomSetting::WholePage);
    const int percentage = int(PageViewer::ZoomSetting::Percentage);
    QTest::newRow("page width") << "Largura da Página" << width << 0;
    QTest::newRow("whole page") << "Página Inteira" << whole << 0;
    QTest::newRow("normal size") << "Tamanho Normal" << percentage << 100;
    // In "%1%" only the first part is a place marker and the last sign stays, so 10 gives "10%",
    // the text of the list entry.
    for (int p : {10, 25, 50, 75, 100, 150})
        QTest::addRow("%d%%", p) << QStringLiteral("%1%").arg(p) << percentage << p;
}

void TestPreview::zoomEntries()
{
    QFETCH(QString, entry);
    QFETCH(int, setting);
    QFETCH(int, percent);

    Shown s;
    QVERIFY(s.show());
    QTRY_VERIFY(s.form.Executed);
    // Start from a zoom no entry gives.
    s.viewer()->setZoomPercentage(33);

    // The user picks the entry in the list with the keyboard.
    QTest::keyClick(s.form.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(s.form.AdrockComboBox1->hasFocus());
    const int index = s.form.AdrockComboBox1->findText(entry);
    QVERIFY(index >= 0);
    // Stops one entry short so that the Down key makes the choice as a user would. For the first
    // entry this is -1, no selection, from which Down goes to entry 0.
    s.form.AdrockComboBox1->setCurrentIndex(index - 1);
    QTest::keyClick(s.form.AdrockComboBox1, Qt::Key_Down);

    QCOMPARE(s.form.AdrockComboBox1->currentText(), entry);
    QCOMPARE(int(s.viewer()->zoomSetting()), setting);
    // A percentage can be checked exactly. A fitted zoom cannot, so it is enough that it has moved
    // away from 33.
    if (percent)
        QCOMPARE(s.viewer()->effectiveZoom(), double(percent));
    else
        QVERIFY(s.viewer()->effectiveZoom() != 33.0);
    // Choosing a zoom hands the focus back to the page field, where the navigation keys work.
    QTRY_VERIFY(s.form.NumEdit1->hasFocus());
}

// Each row starts on page 2 of 4. Whole numbers are brought into the range, so 9 gives 4 and -2
// gives 1, while a text that is no 32-bit whole number gives an error and leaves page 2 showing.
void TestPreview::typedPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byTab"); // leave the field instead of pressing Enter
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("error");

    QTest::newRow("3 and Enter") << "3" << false << 3 << false;
    QTest::newRow("3 and Tab") << "3" << true << 3 << false;
    QTest::newRow("beyond the last page") << "9" << false << 4 << false;
    QTest::newRow("empty is page 0: the first") << "" << false << 1 << false;
    QTest::newRow("negative") << "-2" << false << 1 << false;
    QTest::newRow("largest 32-bit number") << "2147483647" << false << 4 << false;
    // One more than the largest 32-bit number: it must be reported, not wrapped round to a
    // negative page.
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 2 << true;
    QTest::newRow("not whole") << "2,5" << false << 2 << true;
}

void TestPreview::typedPage()
{
    QFETCH(QString, text);
    QFETCH(bool, byTab);
    QFETCH(bool, error);

    m_services.message.clear();
    Shown s;
    QVERIFY(s.show());
    QTRY_VERIFY(s.form.Executed);
    // Page 2 is neither the first nor the last, so a jump to either end and a refusal to move can
    // be told apart.
    s.form.SpeedButton5->click();
    QCOMPARE(s.page(), 2);

    s.form.NumEdit1->setText(text);
    QTest::keyClick(s.form.NumEdit1, byTab ? Qt::Key_Tab : Qt::Key_Return);

    QTEST(s.page(), "page");
    QCOMPARE(m_services.message.count(), error ? 1 : 0);
    // After an error the field's text is not compared with the page, because the two may differ.
    if (error)
        QVERIFY(m_services.message.last().text.contains(QStringLiteral("is not a valid integer value")));
    else
        QCOMPARE(s.form.NumEdit1->text(), QString::number(s.page()));
    QVERIFY(s.form.isVisible());
}

void TestPreview::navigationButtons()
{
    Shown s;
    QVERIFY(s.show());
    QTRY_VERIFY(s.form.Executed);

    // Typed with the keys: the field is all selected after the generation.
    QTest::keyClicks(s.form.NumEdit1, QStringLiteral("3"));
    QTest::keyClick(s.form.NumEdit1, Qt::Key_Return);
    QCOMPARE(s.page(), 3);
    QCOMPARE(s.form.NumEdit1->text(), QStringLiteral("3"));

    // Starting from page 3: first gives 1, next 2, last 4, previous 3, next 4, and next again
    // stays at 4.
    const QList<QPair<nemra::widgets::SpeedButton *, int>> steps = {
        {s.form.SpeedButton3, 1}, {s.form.SpeedButton5, 2}, {s.form.SpeedButton6, 4}, {s.form.SpeedButton4, 3},
        {s.form.SpeedButton5, 4}, {s.form.SpeedButton5, 4}};
    for (const auto &[button, page] : steps) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(s.page(), page);
        QCOMPARE(s.form.NumEdit1->text(), QString::number(page));
        QCOMPARE(s.form.L_Status->text(), QStringLiteral("Página %1 de 4").arg(page));
    }
    QVERIFY(s.form.NumEdit1->hasFocus()); // the buttons never take the focus
}

namespace {
// Scroll positions of the key table: symbolic, resolved against the viewer.
enum Pos { Top, Middle, Bottom, MiddleMinus10, MiddlePlus10, MiddleMinus1, MiddlePlus1 };
// A starting point far enough from both ends for ten steps either way. keyTable() checks that the
// page is large enough for it.
constexpr int kMiddle = 300;
}

// The positions are names because the bottom and the size of a step are known only once the viewer
// exists; keyTable() turns them into numbers.
void TestPreview::keyTable_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("startPos");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("hpos"); // -1 unchanged from the middle, else a Pos
    QTest::addColumn<int>("caret"); // -1 when it does not matter

    const int ctrl = int(Qt::ControlModifier);
    const int none = 0;
    QTest::newRow("Page Down within the page") << 2 << int(Middle) << int(Qt::Key_PageDown) << none << 2
                                               << int(MiddlePlus10) << -1 << -1;
    // Only at the very bottom does Page Down change the page, and it then lands at the top of the
    // new one. Page Up mirrors this, landing at the bottom of the page before.
    QTest::newRow("Page Down at the bottom: top of the next page")
        << 2 << int(Bottom) << int(Qt::Key_PageDown) << none << 3 << int(Top) << -1 << -1;
    QTest::newRow("Page Up within the page") << 2 << int(Middle) << int(Qt::Key_PageUp) << none << 2
                                             << int(MiddleMinus10) << -1 << -1;
    QTest::newRow("Page Up at the top: bottom of the previous page")
        << 2 << int(Top) << int(Qt::Key_PageUp) << none << 1 << int(Bottom) << -1 << -1;
    // The field holds one digit, so the caret is at 1 after End and at 0 after Home. This shows
    // that the edit handles the key besides the scrolling.
    QTest::newRow("End: bottom of the page") << 2 << int(Middle) << int(Qt::Key_End) << none << 2 << int(Bottom)
                                             << -1 << 1;
    QTest::newRow("Ctrl+End: last page") << 2 << int(Middle) << int(Qt::Key_End) << ctrl << 4 << int(Top) << -1 << -1;
    // Adding Shift takes away the jump to the last page, and the key acts like End alone.
    QTest::newRow("Ctrl+Shift+End: bottom of the page")
        << 2 << int(Middle) << int(Qt::Key_End) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2 << int(Bottom)
        << -1 << -1;
    QTest::newRow("Home: top of the page") << 3 << int(Middle) << int(Qt::Key_Home) << none << 3 << int(Top) << -1
                                           << 0;
    QTest::newRow("Ctrl+Home: first page") << 3 << int(Middle) << int(Qt::Key_Home) << ctrl << 1 << int(Top) << -1
                                           << -1;
    QTest::newRow("Up") << 2 << int(Middle) << int(Qt::Key_Up) << none << 2 << int(MiddleMinus1) << -1 << -1;
    QTest::newRow("Down") << 2 << int(Middle) << int(Qt::Key_Down) << none << 2 << int(MiddlePlus1) << -1 << -1;
    QTest::newRow("Left") << 2 << int(Middle) << int(Qt::Key_Left) << none << 2 << int(Middle) << int(MiddleMinus1)
                          << -1;
    QTest::newRow("Right") << 2 << int(Middle) << int(Qt::Key_Right) << none << 2 << int(Middle)
                           << int(MiddlePlus1) << -1;
    // Guards against a handler that scrolls or changes the page on a key outside the table.
    QTest::newRow("other keys are left alone") << 2 << int(Middle) << int(Qt::Key_Insert) << none << 2
                                               << int(Middle) << -1 << -1;
}

void TestPreview::keyTable()
{
    QFETCH(int, startPage);
    QFETCH(int, startPos);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, page);
    QFETCH(int, pos);
    QFETCH(int, hpos);
    QFETCH(int, caret);

    Shown s;
    QVERIFY(s.show());
    QTRY_VERIFY(s.form.Executed);
    PageViewer *v = s.viewer();
    v->setZoomPercentage(150); // taller and wider than the viewer: both bars scroll
    v->gotoPage(startPage);
    // The furthest scroll position: page height less the visible height. It is worked out after
    // the zoom is set, as the page height depends on it.
    const int bottom = v->verticalRange() - v->clientHeight();
    // Were the page shorter, the scroll bar would cut a position such as MiddlePlus10 short, and
    // the comparison would prove nothing.
    QVERIFY(bottom > kMiddle + 10 * v->verticalIncrement());
    QVERIFY(v->horizontalRange() - v->clientWidth() > kMiddle);
    // Turns a Pos into a scroll position. With a step of 10, MiddlePlus10 would be 300 + 100 =
    // 400. The starting positions do not depend on the step, so they are resolved with 0.
    const auto resolve = [&](int p, int increment) {
        switch (Pos(p)) {
        case Top: return 0;
        case Middle: return kMiddle;
        case Bottom: return bottom;
        case MiddleMinus10: return kMiddle - 10 * increment;
        case MiddlePlus10: return kMiddle + 10 * increment;
        case MiddleMinus1: return kMiddle - increment;
        case MiddlePlus1: return kMiddle + increment;
        }
        return -1;
    };
    // Set after gotoPage(), since changing the page may move the scroll position.
    v->setVerticalPosition(resolve(startPos, 0));
    v->setHorizontalPosition(kMiddle);
    // The generation leaves the whole field selected. Moving the caret drops that selection and
    // leaves it after the single digit.
    s.form.NumEdit1->setCursorPosition(0);
    s.form.NumEdit1->setCursorPosition(1);

    QTest::keyClick(s.form.NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(s.page(), page);
    QCOMPARE(s.form.NumEdit1->text(), QString::number(page));
    QCOMPARE(v->verticalPosition(), resolve(pos, v->verticalIncrement()));
    QCOMPARE(v->horizontalPosition(), hpos < 0 ? kMiddle : resolve(hpos, v->horizontalIncrement()));
    // The field receives the key as well.
    if (caret >= 0)
        QCOMPARE(s.form.NumEdit1->cursorPosition(), caret);
}

void TestPreview::printing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("previa.pdf"));
    Shown s;
    // Has to reach the print dialog as its option to print to a file, which is checked below.
    s.r.report.setAllowPrintToFile(true);
    QVERIFY(s.show());
    QTRY_VERIFY(s.form.Executed);
    // Goes to the last page, so a view reset to the first page by the printing would be noticed at
    // the end.
    s.form.SpeedButton6->click();
    const int generated = s.r.data.openCount();

    // Cancelled: nothing printed, back on the screen.
    const int before = m_services.printDialog.count();
    m_services.printDialog.setAccept(false);
    QTest::mouseClick(s.form.B_Imprime, Qt::LeftButton);
    QCOMPARE(m_services.printDialog.count(), before + 1);
    QCOMPARE(m_services.printDialog.calls().last().parent, &s.form);
    QCOMPARE(m_services.printDialog.calls().last().options.maxPage, 4);
    QVERIFY(m_services.printDialog.calls().last().options.printToFileEnabled);
    // Printing changes the device for a while. It must be back on the screen even when the dialog
    // is cancelled.
    QCOMPARE(s.r.report.deviceType(), Report::DeviceType::Screen);

    // Ctrl+P prints as B_Imprime does: the dialog first, then the pages of a new run.
    m_services.printDialog.setAccept(true);
    m_services.printDialog.setOutputFile(pdf);
    QTest::keyClick(s.form.NumEdit1, Qt::Key_P, Qt::ControlModifier);
    // Cleared at once, because the double is shared and a later test would otherwise write to this
    // file.
    m_services.printDialog.setOutputFile(QString());
    QCOMPARE(m_services.printDialog.count(), before + 2);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these five characters, so this shows real output and not just an
    // empty file.
    QVERIFY(file.read(5) == "%PDF-");
    QCOMPARE(s.r.report.deviceType(), Report::DeviceType::Screen);
    // The printed pages come from another run over the rows, not from the pages held by the
    // viewer.
    QVERIFY(s.r.data.openCount() > generated);
    // The viewer still shows what it showed.
    QCOMPARE(s.page(), 4);
    QCOMPARE(s.form.NumEdit1->text(), QStringLiteral("4"));
}

void TestPreview::menuKeys()
{
    Shown s;
    QVERIFY(s.show());
    QTRY_VERIFY(s.form.Executed);
    // The number is only put in the field, without Enter, so the later move to page 2 can come
    // only from leaving the field.
    s.form.NumEdit1->setText(QStringLiteral("2"));
    m_services.beep.reset();

    // Ctrl+Z belongs to the menu, not to the field's undo.
    QTest::keyClick(s.form.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(s.form.AdrockComboBox1->hasFocus());
    QCOMPARE(s.page(), 2); // leaving the field went to the page typed
    QCOMPARE(s.form.NumEdit1->text(), QStringLiteral("2"));

    QTest::keyClick(s.form.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(s.form.NumEdit1->hasFocus());
    // The number field refuses letters with a beep, so silence shows that the menu took Z and G
    // before the field's filter.
    QCOMPARE(m_services.beep.count(), 0);
    QCOMPARE(s.r.data.openCount(), 1);

    QTest::keyClick(s.form.NumEdit1, Qt::Key_Escape);
    QTRY_VERIFY(!s.form.isVisible());
}

void TestPreview::executeRunsModallyAndIsReleased()
{
    SmallReport r;
    QWidget owner;
    QPointer<TF_Preview> seen;
    bool maximised = false, modal = false, executed = false;
    int openedInside = -1;
    // runPreview() does not return while the window is open. The timer fires inside its event
    // loop, gathers what it sees in local variables and closes the window, and the checks follow
    // after the return.
    QTimer::singleShot(0, [&] {
        seen = F_Preview;
        if (!seen)
            return;
        // The pointer is tested on each pass because the window could go away during the wait.
        executed = QTest::qWaitFor([&] { return seen && seen->Executed; }, 5000);
        maximised = seen->isMaximized();
        modal = seen->inModalRun();
        openedInside = r.data.openCount();
        QTest::keyClick(seen->NumEdit1, Qt::Key_Escape);
        // Should Esc not have closed the window, the modal run would never end and the test would
        // hang.
        if (seen && seen->isVisible())
            seen->close(); // never leave the run hanging
    });

    runPreview(&owner, &r.report);

    QVERIFY(seen);
    QCOMPARE(seen->parent(), &owner);
    QVERIFY(executed);
    QVERIFY(maximised);
    QVERIFY(modal);
    QCOMPARE(openedInside, 1);
    QCOMPARE(r.data.openCount(), 1);
    QCOMPARE(F_Preview, nullptr);
    // The form is only marked for deletion at this point; the object still exists, which is why it
    // can be asked.
    QVERIFY(seen->releasePending());
    // Deferred deletions normally wait for the event loop. Sending them by hand makes the release
    // happen now, and the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!seen);
}

void TestPreview::releasedWhenExecuteFails()
{
    QWidget owner;
    // The form is created before the missing report is noticed, so the exception has to leave it
    // marked for release and the global pointer cleared, just as a normal end does.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runPreview(&owner, nullptr));
    QCOMPARE(F_Preview, nullptr);
    // Still a child of the owner until the deferred deletion is carried out two lines below.
    QCOMPARE(owner.findChildren<TF_Preview *>().size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(owner.findChildren<TF_Preview *>().isEmpty());
}

void TestPreview::longReportOpensAtItsFirstPage()
{
    m_services.message.clear();
    LongPreview p;
    QVERIFY(p.total > 250);
    // What the window shows when its first page is first drawn.
    bool seen = false, executed = true, generating = false;
    QString field, status, pageText;
    // Takes a copy of the state at the first painting only. Read after the wait, the same fields
    // could already show a later state.
    connect(p.viewer(), &PageViewer::pagePainted, this, [&] {
        if (seen)
            return;
        seen = true;
        executed = p.form.Executed;
        generating = p.viewer()->isGenerating();
        field = p.form.NumEdit1->text();
        status = p.form.L_Status->text();
        // The footer is printed last, so its page number is the last line of text on the page.
        pageText = p.viewer()->document()->textLines(0).last();
    });
    p.form.show();
    QTRY_VERIFY(seen);
    QVERIFY(generating);
    QVERIFY(!executed);
    QCOMPARE(field, QStringLiteral("1"));
    QVERIFY2(status.startsWith(QStringLiteral("Página 1 de ?")), qPrintable(status));
    QCOMPARE(pageText, QStringLiteral("Página 1 de ?"));

    // Once the last page is laid out: generated, and the count everywhere.
    QTRY_VERIFY_WITH_TIMEOUT(p.form.Executed, 20000);
    QCOMPARE(p.viewer()->pageCount(), p.total);
    QCOMPARE(p.form.NumEdit1->text(), QStringLiteral("1"));
    QCOMPARE(p.form.L_Status->text(), QStringLiteral("Página 1 de %1").arg(p.total));
    // The first page was laid out before the total was known, so its footer has to be filled in
    // afterwards.
    QCOMPARE(p.viewer()->document()->textLines(0).last(), QStringLiteral("Página 1 de %1").arg(p.total));
    QCOMPARE(p.data.openCount(), 2); // the reference run and this one
    QCOMPARE(m_services.message.count(), 0);
}

void TestPreview::ctrlEndWaitsForTheLastPage()
{
    LongPreview p;
    QVERIFY(p.showFirstPage());
    QVERIFY(p.form.NumEdit1->hasFocus());

    // Page Down at the bottom of a page: the next page, laid out if need be.
    PageViewer *v = p.viewer();
    // Makes the page taller than the viewer, so that there is a bottom to scroll to.
    v->setZoomPercentage(150);
    v->setVerticalPosition(v->verticalRange() - v->clientHeight());
    QTest::keyClick(p.form.NumEdit1, Qt::Key_PageDown);
    QCOMPARE(v->absolutePageNo(), 2);
    QCOMPARE(v->verticalPosition(), 0);

    QTest::keyClick(p.form.NumEdit1, Qt::Key_End, Qt::ControlModifier);
    // Checked straight after the key with no wait: Ctrl+End itself finishes the layout before it
    // returns.
    QCOMPARE(v->absolutePageNo(), p.total);
    QVERIFY(!v->isGenerating());
    QVERIFY(p.form.Executed);
    QCOMPARE(p.form.NumEdit1->text(), QString::number(p.total));
    QCOMPARE(p.form.L_Status->text(), QStringLiteral("Página %1 de %1").arg(p.total));
    // An override cursor set during the wait has to be taken off again, or it would stay for the
    // whole application.
    QVERIFY(!QGuiApplication::overrideCursor());

    QTest::keyClick(p.form.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(v->absolutePageNo(), 1);
    // Going to the end completes the run already under way. A new run would make this 3.
    QCOMPARE(p.data.openCount(), 2);
}

void TestPreview::layoutErrorReachesTheErrorHandling()
{
    m_services.message.clear();
    LongPreview p;
    // Set after the constructor's complete run and before the window is shown, so only the
    // preview's own run fails.
    p.failAt = 1500; // about page 150
    QVERIFY(p.showFirstPage());
    QTRY_COMPARE_WITH_TIMEOUT(m_services.message.count(), 1, 20000);
    QVERIFY(m_services.message.last().text.contains(QStringLiteral("falha na linha")));
    QVERIFY(!p.form.Executed);
    QVERIFY(p.form.isVisible());
    QVERIFY(!p.viewer()->isGenerating());
    QVERIFY(!p.report.isGenerating());
    // The pages laid out before the error are dropped, so no partial report stays on view.
    QCOMPARE(p.viewer()->pageCount(), 0);
    // Every opening has its closing, also when the run is broken off by an exception.
    QCOMPARE(p.data.closeCount(), p.data.openCount());

    // The window stays usable: the next focus on the page field runs the report again.
    p.failAt = -1;
    p.form.AdrockComboBox1->setFocus();
    QTRY_VERIFY(p.form.AdrockComboBox1->hasFocus());
    p.form.NumEdit1->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(p.form.Executed, 20000);
    // The retry gives all the pages again, so nothing is left over from the failed run.
    QCOMPARE(p.viewer()->pageCount(), p.total);
    QCOMPARE(m_services.message.count(), 1);
}

void TestPreview::closingStopsTheLayout()
{
    // Closed with Esc while the pages are being laid out.
    {
        // The inner block destroys this preview with its report before the modal case starts.
        LongPreview p;
        QVERIFY(p.showFirstPage());
        QTest::keyClick(p.form.NumEdit1, Qt::Key_Escape);
        QTRY_VERIFY(!p.form.isVisible());
        QVERIFY(!p.viewer()->isGenerating());
        QVERIFY(!p.report.isGenerating());
        QCOMPARE(p.data.closeCount(), p.data.openCount());
        // Taken after closing. The event loop then runs for 100 ms, and a layout step still
        // waiting in it would read rows and raise the number.
        const int calls = p.data.calls;
        QTest::qWait(100);
        QCOMPARE(p.data.calls, calls);
        QVERIFY(!p.form.Executed);
    }

    // The modal run: closed after its first page, released, and the rows left alone.
    LongPreview p; // only its report and rows: runPreview makes its own window
    // Parent of the window that runPreview() makes; it outlives the run on this stack.
    QWidget owner;
    QPointer<TF_Preview> seen;
    bool generating = false;
    QTimer::singleShot(0, [&] {
        seen = F_Preview;
        if (!seen)
            return;
        // Set as soon as the modal loop runs, so that the window can be closed between two pages.
        seen->ppViewer1->setLayoutSlice(0);
        // Closed whatever the wait gives, so that the modal run ends; a first page that never
        // came fails on `generating` below.
        (void)QTest::qWaitFor([&] { return seen && seen->ppViewer1->pageCount() > 0; }, 5000);
        generating = seen && seen->ppViewer1->pageCount() > 0 && seen->ppViewer1->isGenerating();
        if (seen)
            seen->close();
    });
    runPreview(&owner, &p.report);
    QVERIFY(seen);
    QVERIFY(generating);
    QVERIFY(!p.report.isGenerating());
    QCOMPARE(p.data.closeCount(), p.data.openCount());
    const int calls = p.data.calls;
    // The window is destroyed before the last wait, so the wait also shows that no layout step
    // outlives it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!seen);
    QTest::qWait(100);
    QCOMPARE(p.data.calls, calls);
}

void TestPreview::printingWaitsForTheLayout()
{
    LongPreview p;
    QVERIFY(p.showFirstPage());
    const int before = m_services.printDialog.count();
    // Cancelling is enough here: the dialog is still asked for, and its options show what was
    // known when it opened.
    m_services.printDialog.setAccept(false);
    QTest::mouseClick(p.form.B_Imprime, Qt::LeftButton);
    QCOMPARE(m_services.printDialog.count(), before + 1);
    // The dialog offers the last page as its upper limit, so the layout has to be finished before
    // it opens.
    QCOMPARE(m_services.printDialog.calls().last().options.maxPage, p.total);
    QVERIFY(!p.viewer()->isGenerating());
    QVERIFY(p.form.Executed);
    // Completing the layout for the dialog must not move the reader from the page on view.
    QCOMPARE(p.viewer()->absolutePageNo(), 1);
    QCOMPARE(p.form.L_Status->text(), QStringLiteral("Página 1 de %1").arg(p.total));
    QCOMPARE(p.report.deviceType(), Report::DeviceType::Screen);
}

NEMRA_TEST_MAIN(TestPreview)
#include "tst_forms_preview.moc"
