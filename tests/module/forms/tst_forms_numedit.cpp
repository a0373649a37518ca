// TNumEdit: typed characters (filter, sign toggle, separator placement, decimals limit),
// reading and writing the value, the range check on leaving, the first mouse press, and
// what the control paints while unfocused (Brazilian settings: comma as decimal point).
#include "forms/NumEdit.h"

#include "NemraTest.h"
#include "ui/ServiceDoubles.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace {

// A window with the field and a plain edit after it in tab order.
struct Window
{
    QWidget window;
    // The window owns both edits as their parent, so these are plain pointers and nothing here
    // deletes them.
    TNumEdit *edit;
    QLineEdit *other;
    // Calls of OnEnter and OnExit, compared by the tests to tell a real entry or exit from a mere
    // change of active window.
    int enters = 0;
    int exits = 0;

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        // Qt's default tab order is the order of creation. Making this edit before the plain one
        // is what lets Tab lead from the first to the second and Backtab lead back.
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setFixedWidth(200);
        // Set before the window is shown, so the focus that show() gives already counts: a test
        // starts with enters at 1 and exits at 0.
        edit->setOnEnter([this](QObject *) { ++enters; });
        edit->setOnExit([this](QObject *) { ++exits; });
        window.resize(260, 100);
    }

    // Keyboard focus exists only in an active window, so this waits for activation before asking
    // for the focus. It returns false when either wait times out, hence the QVERIFY around the
    // calls.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        edit->setFocus();
        return QTest::qWaitFor([&] { return edit->hasFocus(); });
    }
};

// '\b' is Backspace, '\r' Enter, '\x03' Ctrl+C, '\x16' Ctrl+V; anything else is typed.
void type(QWidget *w, const QString &keys)
{
    for (QChar c : keys) {
        switch (c.unicode()) {
        case 8: QTest::keyClick(w, Qt::Key_Backspace); break;
        case 13: QTest::keyClick(w, Qt::Key_Return); break;
        case 3: QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); break;
        case 22: QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); break;
        // toLatin1() gives 0 for a character outside Latin-1, so the key strings have to stay
        // within that set.
        default: QTest::keyClick(w, c.toLatin1()); break;
        }
    }
}

// Works out the text area from the style, without asking the control, so the tests measure against
// an independent rectangle.
QRect contentsRect(TNumEdit *edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    // initFrom() fills in the rectangle, state and palette but not the frame width, which the
    // style needs to take the frame off the contents.
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
}

// Bounding box of the pixels inside `area` that differ from `background`.
QRect inkBox(const QImage &image, const QRect &area, QRgb background)
{
    // A null rectangle united with another gives the other, so the first differing pixel starts
    // the box. Pixels at (3,4) and (7,5) give a box at (3,4), 5 wide and 2 high. An area with no
    // ink returns the null rectangle, for which isEmpty() is true.
    QRect box;
    // bottom() and right() of a QRect are the last row and column inside it, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// `text` drawn alone in `font` and `colour` on `background`, cropped to its ink.
QImage referenceInk(const QString &text, const QFont &font, const QColor &colour, const QColor &background)
{
    // QImage's == also compares the pixel format, so this must be the format to which the grabbed
    // control is converted. Where the text lies on the canvas does not matter, because the result
    // is cropped.
    QImage image(600, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        // The inner block destroys the painter, and so ends the painting, before the image is
        // read.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(20, 50, text);
    }
    return image.copy(inkBox(image, image.rect(), background.rgb()));
}

} // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data fills a table.
class TestNumEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typing_data();
    void typing();
    void handlersRunBeforeTheFilter();
    void textStaysWithinTheVisibleWidth();
    void readingValue_data();
    void readingValue();
    void writingValueAndDecimals();
    void focusGainShowsThePlainNumber();
    void rangeCheckOnLeaving_data();
    void rangeCheckOnLeaving();
    void firstMousePressSelectsAll();
    void unfocusedDisplay_data();
    void unfocusedDisplay();

private:
    // One set of doubles serves the whole run, so the beep count carries over from row to row.
    // Tests that check it reset it just before the keys they examine.
    nemra::ui::ServiceDoubles m_services;
};

// Each row gives the state before the keys and the text, caret and number of beeps after them.
// With selLength above 0 the caret column is not used, since the selection sets the caret itself.
void TestNumEdit::typing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selLength"); // selected from 0, when not 0
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    QTest::addColumn<int>("beeps");

    // The caret stands between 2 and the comma. The sign pushes the text one place to the right,
    // so the caret goes from 2 to 3 and stays between the same two characters.
    QTest::newRow("minus makes it negative, caret before the same digit")
        << "12,50" << 2 << 0 << 2 << "-" << "-12,50" << 3 << 0;
    QTest::newRow("minus twice gives the number back") << "12,50" << 2 << 0 << 2 << "--" << "12,50" << 2 << 0;
    // Removing the sign would move the caret back by one, but at 0 it has nowhere to go and stays.
    QTest::newRow("minus at the very start of a negative") << "-12,50" << 0 << 0 << 2 << "-" << "12,50" << 0 << 0;
    // A zero takes no sign, yet the key is not refused either: no beep.
    QTest::newRow("minus on zero changes nothing") << "0,00" << 1 << 0 << 2 << "-" << "0,00" << 1 << 0;
    // With everything selected the minus starts a new number instead of toggling the old one, so
    // the field holds the sign alone.
    QTest::newRow("minus over the whole selection is typed") << "12,50" << 0 << 5 << 2 << "-" << "-" << 1 << 0;
    QTest::newRow("minus and a digit on an empty field") << "" << 0 << 0 << 2 << "-5" << "-5" << 2 << 0;
    QTest::newRow("nothing in front of the minus") << "-12,50" << 0 << 0 << 2 << "5" << "-12,50" << 0 << 1;
    QTest::newRow("digit at the end of a full decimal part") << "12,34" << 5 << 0 << 2 << "5" << "12,34" << 5 << 1;
    // The digit goes in at the caret and the last decimal drops out: 5 before 34 makes 534, cut to
    // two places as 53. The 3 at the caret is kept and the 4 is lost. The paste row further down
    // follows the same rule, 7 before 34 giving 73.
    QTest::newRow("digit after the comma overwrites") << "12,34" << 3 << 0 << 2 << "5" << "12,53" << 4 << 0;
    QTest::newRow("digit into a decimal part with room") << "12,3" << 4 << 0 << 2 << "4" << "12,34" << 5 << 0;
    // The comma after 12 leaves 345 as the decimal part, which is cut to 34.
    QTest::newRow("separator keeps Decimals digits after it") << "12345" << 2 << 0 << 2 << "," << "12,34" << 3 << 0;
    QTest::newRow("full stop is the separator") << "12345" << 2 << 0 << 2 << "." << "12,34" << 3 << 0;
    // Only one digit follows the new comma, fewer than Decimals. Nothing is cut, and no zero is
    // added while typing.
    QTest::newRow("separator near the end cuts nothing") << "12345" << 4 << 0 << 2 << "," << "1234,5" << 5 << 0;
    // The text can hold one separator, so a second one acts as a move: the caret jumps from 1 to
    // 3, just after the comma, without a beep.
    QTest::newRow("second separator moves the caret after the first")
        << "12,50" << 1 << 0 << 2 << "," << "12,50" << 3 << 0;
    QTest::newRow("separator over the whole selection is typed") << "12,50" << 0 << 5 << 2 << "," << "," << 1 << 0;
    QTest::newRow("comma rejected without decimals") << "12" << 2 << 0 << 0 << "," << "12" << 2 << 1;
    QTest::newRow("full stop rejected without decimals") << "12" << 2 << 0 << 0 << "." << "12" << 2 << 1;
    // Three refused keys, the blank included, make three beeps.
    QTest::newRow("letters and blanks rejected") << "12" << 2 << 0 << 2 << "a x" << "12" << 2 << 3;
    QTest::newRow("Enter is no number") << "12" << 2 << 0 << 2 << "\r" << "12" << 2 << 1;
    QTest::newRow("digit replaces the whole selection") << "12,34" << 0 << 5 << 2 << "7" << "7" << 1 << 0;
    // Backspace deletes the character before the caret, also inside a full decimal part.
    QTest::newRow("backspace inside a full decimal part") << "12,34" << 4 << 0 << 2 << "\b" << "12,4" << 3 << 0;
    QTest::newRow("backspace at the end of a full decimal part") << "12,34" << 5 << 0 << 2 << "\b" << "12,3" << 4 << 0;
    // Neither the decimals limit nor the filter may react to a copy, so text and caret stay and
    // nothing beeps.
    QTest::newRow("copy inside a full decimal part keeps the text")
        << "12,34" << 4 << 0 << 2 << "\x03" << "12,34" << 4 << 0;
    // The clipboard holds "7": pasting overwrites like a typed digit.
    QTest::newRow("paste inside a full decimal part overwrites") << "12,34" << 3 << 0 << 2 << "\x16" << "12,73" << 4 << 0;
    QTest::newRow("paste at the end of a full decimal part") << "12,34" << 5 << 0 << 2 << "\x16" << "12,34" << 5 << 1;
}

void TestNumEdit::typing()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selLength);
    QFETCH(int, decimals);
    QFETCH(QString, keys);

    Window w;
    // Goes before the text is set, because changing Decimals rewrites the text from the value.
    w.edit->setDecimals(quint8(decimals));
    QVERIFY(w.show());
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    // Has to follow show(): gaining the focus reformats the text, which would turn a raw 12345
    // into 12345,00 before the first key.
    w.edit->setText(text);
    if (selLength > 0)
        w.edit->setSelection(0, selLength);
    else
        w.edit->setCursorPosition(caret);
    m_services.beep.reset();

    type(w.edit, keys);

    QTEST(w.edit->text(), "expected");
    QTEST(w.edit->cursorPosition(), "expectedCaret");
    QTEST(m_services.beep.count(), "beeps");
}

// Traces x, 9, 5 and the full stop through both handlers. x becomes 7 and is typed, 9 is
// cancelled, 5 is stopped in OnKeyDown before OnKeyPress sees it, and the full stop passes and is
// typed as a comma, leaving "7,".
void TestNumEdit::handlersRunBeforeTheFilter()
{
    Window w;
    QVERIFY(w.show());
    w.edit->setText(QString());
    QString pressed;
    w.edit->setOnKeyPress([&](QObject *sender, QChar &key) {
        QCOMPARE(sender, w.edit);
        pressed += key;
        if (key == QLatin1Char('x'))
            key = QLatin1Char('7'); // a letter made into a digit passes the filter
        else if (key == QLatin1Char('9'))
            key = QChar(); // cancelled: no beep, nothing typed
    });
    w.edit->setOnKeyDown([&](QObject *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_5)
            key = 0; // swallowed before it types anything
    });
    m_services.beep.reset();
    type(w.edit, QStringLiteral("x95."));
    QCOMPARE(pressed, QStringLiteral("x9.")); // 5 never became a typed character
    QCOMPARE(w.edit->text(), QStringLiteral("7,"));
    // A key cancelled by a handler is not a key refused by the filter, so neither 9 nor 5 beeps.
    QCOMPARE(m_services.beep.count(), 0);
}

void TestNumEdit::textStaysWithinTheVisibleWidth()
{
    Window w;
    w.edit->setFixedWidth(40);
    // Without decimals the width is the only limit left that can refuse a digit.
    w.edit->setDecimals(0);
    QVERIFY(w.show());
    w.edit->setText(QString());
    m_services.beep.reset();
    type(w.edit, QStringLiteral("123456789"));
    const QString typed = w.edit->text();
    // How many digits fit depends on the font, so only bounds are checked: at least two were
    // accepted and at least one was refused.
    QVERIFY2(typed.length() >= 2 && typed.length() < 9, qPrintable(typed));
    QVERIFY(QStringLiteral("123456789").startsWith(typed));
    // Each digit that did not fit beeps once; if four fit, five beeps are expected.
    QCOMPARE(m_services.beep.count(), 9 - int(typed.length()));
    QVERIFY(w.edit->fontMetrics().horizontalAdvance(typed) < contentsRect(w.edit).width());
}

void TestNumEdit::readingValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("grouped") << "1.234,56" << 1234.56;
    QTest::newRow("negative fraction") << "-0,5" << -0.5;
    QTest::newRow("only the first separator counts") << "1,2,3" << 1.23;
    // The blank and the letter are passed over, so the sign still counts and 1 and 2 join to make
    // -12.
    QTest::newRow("letters and blanks skipped") << "- 1a2" << -12.0;
    QTest::newRow("minus not at the start") << "5-" << 5.0;
    QTest::newRow("trailing separator") << "12," << 12.0;
    // Skipping letters alone would read this text as 1. A text equal to the object name, which
    // readingValue() sets, has to read as 0.
    QTest::newRow("the component's name") << "NumEdit1" << 0.0;
}

void TestNumEdit::readingValue()
{
    QFETCH(QString, text);
    TNumEdit edit;
    edit.setObjectName(QStringLiteral("NumEdit1"));
    edit.setText(text);
    // QTEST needs the same type as the column, hence the cast. QtTest compares doubles with a
    // small relative tolerance, so 1.23 need not match to the last bit.
    QTEST(double(edit.Value()), "value");
}

void TestNumEdit::writingValueAndDecimals()
{
    Window w;
    w.edit->setValue(1234.5);
    QCOMPARE(w.edit->text(), QStringLiteral("1234,50")); // never grouped in the text
    // A change of Decimals shows at once in the text: the value 1234.5 is written again with three
    // places.
    w.edit->setDecimals(3);
    QCOMPARE(w.edit->text(), QStringLiteral("1234,500"));
    w.edit->setValue(-0.25);
    QCOMPARE(w.edit->text(), QStringLiteral("-0,250"));
    // -0.25 without decimals rounds to zero, which is written without its sign.
    w.edit->setDecimals(0);
    QCOMPARE(w.edit->text(), QStringLiteral("0"));

    // Focused: writing selects the whole text.
    QVERIFY(w.show());
    // Clears the selection made on gaining the focus, so the selection checked below can only come
    // from setValue().
    w.edit->setCursorPosition(0);
    w.edit->setValue(42);
    QCOMPARE(w.edit->text(), QStringLiteral("42"));
    QCOMPARE(w.edit->selectedText(), QStringLiteral("42"));
}

void TestNumEdit::focusGainShowsThePlainNumber()
{
    Window w;
    QVERIFY(w.show());
    QCOMPARE(w.enters, 1);
    w.other->setFocus();
    QTRY_VERIFY(w.other->hasFocus());
    QCOMPARE(w.exits, 1);
    w.edit->setText(QStringLiteral("1.234,5")); // as if pasted while away
    // Goes back by keyboard, which relies on the tab order of the two edits.
    QTest::keyClick(w.other, Qt::Key_Backtab);
    QTRY_VERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->text(), QStringLiteral("1234,50"));
    QCOMPARE(w.edit->selectedText(), w.edit->text());
    QCOMPARE(w.enters, 2);

    // The window going to the back and coming to the front again is no exit and no entry.
    QWidget front;
    front.show();
    front.activateWindow();
    // Activation goes through the window system and arrives later, so the focus change is waited
    // for.
    QTRY_VERIFY(!w.edit->hasFocus());
    w.window.activateWindow();
    QTRY_VERIFY(w.edit->hasFocus());
    QCOMPARE(w.exits, 1);
    QCOMPARE(w.enters, 2);
}

// The limits themselves are allowed, and a pair of zeros means that there is no range at all,
// which lets -999 through.
void TestNumEdit::rangeCheckOnLeaving_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<bool>("keepsFocus");
    QTest::addColumn<int>("beeps");

    QTest::newRow("above the range beeps") << 1.0 << 10.0 << "11" << false << true << 1;
    QTest::newRow("below the range") << 1.0 << 10.0 << "0,5" << false << true << 1;
    QTest::newRow("OnOutOfRange instead of the beep") << 1.0 << 10.0 << "11" << true << true << 0;
    QTest::newRow("at the upper limit") << 1.0 << 10.0 << "10" << false << false << 0;
    QTest::newRow("0 and 0 never check") << 0.0 << 0.0 << "-999" << false << false << 0;
    QTest::newRow("negative range") << -5.0 << -1.0 << "-3" << false << false << 0;
}

void TestNumEdit::rangeCheckOnLeaving()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, text);
    QFETCH(bool, withHandler);
    QFETCH(bool, keepsFocus);

    Window w;
    w.edit->setMinValue(minValue);
    w.edit->setMaxValue(maxValue);
    QList<QObject *> outOfRange;
    if (withHandler)
        w.edit->setOnOutOfRange([&](QObject *sender) { outOfRange.append(sender); });
    QVERIFY(w.show());
    // Set after the focus has arrived, because the entry would rewrite "11" as "11,00" and the
    // final comparison is with the raw text.
    w.edit->setText(text);
    m_services.beep.reset();

    QTest::keyClick(w.edit, Qt::Key_Tab);
    // Lets queued events run, so that a focus change still pending is settled before the checks.
    QCoreApplication::processEvents();

    QCOMPARE(w.edit->hasFocus(), keepsFocus);
    QCOMPARE(w.other->hasFocus(), !keepsFocus);
    // OnExit runs only when the field is really left; a value out of range keeps the focus and
    // reports no exit.
    QCOMPARE(w.exits, keepsFocus ? 0 : 1);
    QCOMPARE(w.enters, 1); // taking the focus back is no new entry
    QTEST(m_services.beep.count(), "beeps");
    QCOMPARE(outOfRange, withHandler && keepsFocus ? QList<QObject *>{w.edit} : QList<QObject *>{});
    QCOMPARE(w.edit->text(), text);
    // The refused text is selected, so the next digit typed replaces it.
    if (keepsFocus)
        QCOMPARE(w.edit->selectedText(), text);
}

void TestNumEdit::firstMousePressSelectsAll()
{
    Window w;
    QVERIFY(w.show());
    w.edit->setValue(1234.5);
    // The focus has to be elsewhere first, since only the press that brings it in selects the
    // text.
    w.other->setFocus();
    QTRY_VERIFY(w.other->hasFocus());

    const QPoint inside(w.edit->width() / 2, w.edit->height() / 2);
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, inside);
    QTRY_VERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->selectedText(), QStringLiteral("1234,50"));

    // Already focused: the press only places the caret.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, inside);
    QVERIFY(!w.edit->hasSelectedText());
}

void TestNumEdit::unfocusedDisplay_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shown");

    // The alignment travels as an int, a type the data table takes without registering the enum.
    const int left = int(TNumEdit::TAlignment::LeftJustify);
    const int right = int(TNumEdit::TAlignment::RightJustify);
    const int centre = int(TNumEdit::TAlignment::Center);
    QTest::newRow("right, grouped") << right << true << 2 << 1234.5 << true << "1.234,50";
    QTest::newRow("right, not grouped") << right << false << 2 << 1234.5 << true << "1234,50";
    QTest::newRow("left") << left << true << 2 << 1234.5 << true << "1.234,50";
    QTest::newRow("centred page number") << centre << true << 0 << 7.0 << true << "7";
    QTest::newRow("negative millions") << right << true << 3 << -1234567.891 << true << "-1.234.567,891";
    QTest::newRow("disabled in grey") << right << true << 2 << 1234.5 << false << "1.234,50";
}

void TestNumEdit::unfocusedDisplay()
{
    QFETCH(int, alignment);
    QFETCH(bool, grouping);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(bool, enabled);
    QFETCH(QString, shown);

    Window w;
    w.edit->setAlignment(TNumEdit::TAlignment(alignment));
    w.edit->setShowSeparator(grouping);
    w.edit->setDecimals(quint8(decimals));
    QVERIFY(w.show());
    w.edit->setValue(value);
    // The grouped and aligned text is painted only without the focus, so the focus moves away
    // before the grab.
    w.other->setFocus();
    QTRY_VERIFY(w.other->hasFocus());
    w.edit->setEnabled(enabled);

    const QImage grabbed = w.edit->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect contents = contentsRect(w.edit);
    const QColor base = w.edit->palette().color(QPalette::Base);
    // One pixel is taken off each side to keep traces of the frame from counting as ink.
    const QRect ink = inkBox(grabbed, contents.adjusted(1, 1, -1, -1), base.rgb());
    QVERIFY(!ink.isEmpty());

    // The painted text is `shown`, in the control's font and colour.
    const QColor colour = enabled ? w.edit->palette().color(QPalette::Text)
                                  : w.edit->palette().color(QPalette::Disabled, QPalette::Text);
    // Both images are cropped to their ink, so equality means the same glyphs, font and colour
    // wherever the text lies. The position is checked separately below.
    QCOMPARE(grabbed.copy(ink), referenceInk(shown, w.edit->font(), colour, base));
    // The text itself stays the plain number.
    QCOMPARE(w.edit->text(), w.edit->plainText(value));

    const int margin = 8;
    switch (TNumEdit::TAlignment(alignment)) {
    case TNumEdit::TAlignment::RightJustify:
        QVERIFY2(contents.right() - ink.right() <= margin, qPrintable(QString::number(ink.right())));
        break;
    case TNumEdit::TAlignment::LeftJustify:
        QVERIFY2(ink.left() - contents.left() <= margin, qPrintable(QString::number(ink.left())));
        break;
    case TNumEdit::TAlignment::Center:
        QVERIFY(qAbs(ink.center().x() - contents.center().x()) <= 2);
        break;
    }
}

// A Q_OBJECT class declared in a .cpp needs its generated meta-object code included after it, as
// on the next line; without it the test does not link.
NEMRA_TEST_MAIN(TestNumEdit)
#include "tst_forms_numedit.moc"
