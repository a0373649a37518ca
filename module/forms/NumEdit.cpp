/*
 * Implements a number field whose text is the single store of its value: Value() parses the text
 * and setValue() writes it. A key press passes through OnKeyDown, is turned into a character by
 * typedChar, runs through keyPress and its steps, and deliver then hands the result to QLineEdit
 * or swallows it. The steps may rewrite the text and caret before QLineEdit inserts the character.
 * Focus events keep m_entered in step with OnEnter and OnExit, and without focus paintEvent draws
 * the formatted value in place of the text. Handlers may destroy the field, hence the QPointer
 * checks after several calls.
 */
#include "NumEdit.h"

#include "ui/BeepService.h"
#include "ui/Dispatch.h"
#include "ui/Services.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <charconv>
#include <string>

namespace {

constexpr ushort kCopy = 3;
constexpr ushort kBackspace = 8;
constexpr ushort kPaste = 22;
constexpr ushort kCut = 24;

// QLineEdit keeps this many pixels between its contents rectangle and the text.
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kLineEditVerticalMargin = 1;

bool isDigit(QChar c)
{
    // Only ASCII digits count, unlike QChar::isDigit, which lets Value() narrow them to char
    // without loss.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isEditingCode(QChar c)
{
    const ushort u = c.unicode();
    return u == kCopy || u == kBackspace || u == kPaste || u == kCut;
}

// The character a key types, as the system would hand it to the control: Ctrl with a
// letter gives its control code (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24), Backspace 8, Enter 13,
// Esc 27. Keys that type nothing (arrows, Home, Delete, function keys, Tab) give null.
QChar typedChar(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    switch (key) {
    // Ctrl+Backspace gives 127, which is not among the editing codes, so the filter refuses it.
    case Qt::Key_Backspace: return QChar(ushort(mods & Qt::ControlModifier ? 127 : kBackspace));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(ushort(13));
    case Qt::Key_Escape: return QChar(ushort(27));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar();
    default: break;
    }
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return QChar();
    if (mods & Qt::ControlModifier) {
        // Letter key codes run on from A, so Ctrl+C is 67 - 65 + 1 = 3. Letters without an editing
        // code, such as Ctrl+A with 1, are refused by the filter.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(ushort(key - Qt::Key_A + 1));
        return QChar();
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return QChar();
    return text.at(0);
}

// A key event that types `c`, for a character that OnKeyPress or the filter replaced.
QKeyEvent keyEventFor(QChar c)
{
    switch (c.unicode()) {
    case kCopy: return QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(c));
    case kPaste: return QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(c));
    case kCut: return QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, QString(c));
    case kBackspace: return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(c));
    default: break;
    }
    // Qt's key codes for ASCII characters equal the upper-case character, so 'a' becomes 65,
    // Key_A.
    const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
    return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
}

// A zero that rounds to nothing but a sign shows without it.
QString withoutNegativeZero(QString text)
{
    // With two decimals -0.004 formats as "-0.00" and loses its sign here, while "-0.05" has a
    // non-zero digit and keeps it.
    if (text.startsWith(QLatin1Char('-'))) {
        bool nonZero = false;
        for (QChar c : text)
            nonZero = nonZero || (isDigit(c) && c != QLatin1Char('0'));
        if (!nonZero)
            text.remove(0, 1);
    }
    return text;
}

Qt::Alignment qtAlignment(TNumEdit::TAlignment alignment)
{
    switch (alignment) {
    case TNumEdit::TAlignment::LeftJustify: return Qt::AlignLeft | Qt::AlignVCenter;
    case TNumEdit::TAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TNumEdit::TAlignment::RightJustify: break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // The base version is called directly because the field's own setAlignment returns early when
    // the value is unchanged.
    QLineEdit::setAlignment(qtAlignment(FAlignment));
    // This fires for text set by code too, so the setText calls on focus and in the key steps can
    // run the OnChange handler.
    connect(this, &QLineEdit::textChanged, this, [this] { nemra::ui::fire(m_onChange, this); });
}

TNumEdit::~TNumEdit() = default;

// ---------------------------------------------------------------- properties

void TNumEdit::setAlignment(TAlignment alignment)
{
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    QLineEdit::setAlignment(qtAlignment(alignment));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(quint8 decimals)
{
    FDecimals = decimals;
    // The value is read back from the text and written again, so digits that are cut are gone:
    // 1.239 cut to two decimals becomes 1.24, and going back to three gives 1.240.
    setValue(Value());
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == FShowSeparator)
        return;
    FShowSeparator = show;
    update();
}

QChar TNumEdit::decimalSeparator() const
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

long double TNumEdit::Value() const
{
    const QString t = text();
    // The name a form designer shows in an empty field.
    if (!objectName().isEmpty() && t == objectName())
        return 0;
    const QChar sep = decimalSeparator();
    // The leading 0 lets an empty text read as 0 and ",5" as 0.5. from_chars expects a point
    // whatever the locale, so with a decimal comma "-1.234,50" is collected as "01234.50" and
    // gives -1234.5.
    std::string digits = "0";
    bool hasSeparator = false;
    for (QChar c : t) {
        if (isDigit(c)) {
            digits += char(c.unicode());
        } else if (c == sep && !hasSeparator) {
            digits += '.';
            hasSeparator = true;
        }
    }
    long double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A lone "-" adds nothing to digits, so it reads as plain 0 and not as negative zero.
    if (digits != "0" && t.startsWith(QLatin1Char('-')))
        value = -value;
    return value;
}

void TNumEdit::setValue(long double value)
{
    setText(plainText(value));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::plainText(long double value) const
{
    QLocale locale;
    // Grouping is left out because this text is edited, and the key steps count characters from
    // the separator and the caret.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return withoutNegativeZero(locale.toString(double(value), 'f', FDecimals));
}

QString TNumEdit::displayText(long double value) const
{
    QLocale locale;
    locale.setNumberOptions(FShowSeparator ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return withoutNegativeZero(locale.toString(double(value), 'f', FDecimals));
}

// ---------------------------------------------------------------- typed characters

int TNumEdit::selStart() const
{
    // The caret may stand at either end of a selection, so its start is used instead.
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TNumEdit::allSelected() const
{
    // An empty text counts as wholly selected.
    return selectedText().length() == text().length();
}

void TNumEdit::reject(QChar &key) const
{
    // The null key tells the later steps in keyPress to do nothing and deliver to swallow the
    // event.
    nemra::ui::services().beep().beep();
    key = QChar();
}

QChar TNumEdit::keyPress(QChar key)
{
    if (m_onKeyPress) {
        // The handler is copied so that it survives being replaced while it runs. A failed
        // dispatch swallows the key.
        const nemra::ui::KeyPressEvent handler = m_onKeyPress;
        if (!nemra::ui::dispatch(this, [&] { handler(this, key); }))
            return QChar();
    }
    // The order matters: the filter first turns a point or comma into the regional separator,
    // which separatorPlacement then compares against. The decimals limit comes last and works on
    // the text the earlier steps have left.
    if (!key.isNull())
        filter(key);
    if (key == QLatin1Char('-'))
        signToggle(key);
    if (!key.isNull() && key == decimalSeparator())
        separatorPlacement(key);
    if (!key.isNull())
        decimalsLimit(key);
    return key;
}

void TNumEdit::filter(QChar &key)
{
    const QChar sep = decimalSeparator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = sep;
    const bool allowed = isEditingCode(key) || key == QLatin1Char(',') || key == QLatin1Char('-')
        || key == QLatin1Char('.') || key == sep || isDigit(key);
    if (!allowed) {
        reject(key);
        return;
    }
    // Nothing may be typed in front of the minus sign.
    if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && key != QLatin1Char('-')) {
        reject(key);
        return;
    }
    if (key == sep && FDecimals == 0)
        reject(key);
}

void TNumEdit::signToggle(QChar &key)
{
    // With everything selected the minus is typed normally and replaces the selection.
    if (allSelected())
        return;
    const int pos = selStart();
    const QString before = text();
    const long double value = Value();
    QString after = before;
    if (value > 0)
        after.prepend(QLatin1Char('-'));
    else if (value < 0)
        after.remove(0, 1);
    if (after != before)
        setText(after);
    // setText moves the caret to the end, so it is put back, shifted by the change in length. In
    // "12,50" a caret at 2 goes to 3 in "-12,50" and back to 2 on the next minus. A zero value
    // keeps its text, and the key is swallowed.
    setCursorPosition(qMax(0, pos + int(after.length() - before.length())));
    key = QChar();
}

void TNumEdit::separatorPlacement(QChar &key)
{
    const QString t = text();
    const int existing = t.indexOf(decimalSeparator());
    if (existing >= 0 && !allSelected()) {
        // A second separator is not inserted; the caret just steps behind the existing one.
        setCursorPosition(existing + 1);
        key = QChar();
        return;
    }
    const int pos = selStart();
    if (!allSelected() && pos + FDecimals < t.length()) {
        // The separator goes in at the caret; at most Decimals digits stay after it.
        setText(t.left(pos + FDecimals));
        setCursorPosition(pos);
    }
}

void TNumEdit::decimalsLimit(QChar &key)
{
    const QString t = text();
    const int sep = t.indexOf(decimalSeparator());
    if (sep < 0)
        return;
    const int pos = selStart();
    // Nothing to limit in the whole-number part, while decimals are still free, or when a
    // selection is about to be replaced or copied.
    if (pos <= sep || t.length() - sep - 1 < FDecimals || hasSelectedText())
        return;
    if (pos != t.length()) {
        // Overwrite within a full decimal part: the new character goes in, the last one
        // drops off. Backspace, copy and cut insert nothing, so they keep the text whole.
        const ushort u = key.unicode();
        if (u == kBackspace || u == kCopy || u == kCut)
            return;
        // With "1,25" and the caret at 2, typing 9 first cuts the text to "1,2", and the insertion
        // then gives "1,92".
        setText(t.left(t.length() - 1));
        setCursorPosition(pos);
    } else if (key.unicode() != kBackspace) {
        reject(key);
    }
}

bool TNumEdit::fitsWidth(QChar key) const
{
    // Measures the text as it would be after the key replaces the selection or goes in at the
    // caret. deliver asks this for printable characters only.
    QString prospective = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        prospective.remove(pos, selectedText().length());
    }
    prospective.insert(pos, key);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                               .marginsRemoved(textMargins());
    const int available = contents.width() - 2 * kLineEditHorizontalMargin;
    return fontMetrics().horizontalAdvance(prospective) < available;
}

void TNumEdit::deliver(QKeyEvent *original, QChar typed, QChar key)
{
    if (!key.isNull() && key.isPrint() && !fitsWidth(key)) {
        // The text never grows beyond the visible width.
        reject(key);
    }
    if (key.isNull()) {
        // Enter and Esc still travel up to the window.
        if (typed.unicode() == 13 || typed.unicode() == 27)
            original->ignore();
        else
            original->accept();
        return;
    }
    if (key == typed) {
        QLineEdit::keyPressEvent(original);
        return;
    }
    QKeyEvent replaced = keyEventFor(key);
    QLineEdit::keyPressEvent(&replaced);
    // Qt decides from the original event whether the key travels on to the parent, so the outcome
    // is copied back.
    original->setAccepted(replaced.isAccepted());
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    QPointer<TNumEdit> self(this);
    if (m_onKeyDown) {
        // The handler gets a copy of the key code. Only a 0 has an effect; another changed code is
        // not used further on.
        int key = event->key();
        const Qt::KeyboardModifiers shift = event->modifiers();
        const KeyEvent handler = m_onKeyDown;
        const bool ok = nemra::ui::dispatch(this, [&] { handler(this, key, shift); });
        if (!self)
            return;
        if (!ok || key == 0) {
            event->accept();
            return;
        }
    }
    const QChar typed = typedChar(event);
    // Arrows, Delete and the like skip the character steps and go straight to QLineEdit.
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar key = keyPress(typed);
    if (!self)
        return;
    deliver(event, typed, key);
}

bool TNumEdit::menuShortcutFor(const QKeyEvent *event) const
{
    const QKeySequence pressed(event->keyCombination());
    // Climbs from the field to its window and stops there.
    for (const QWidget *w = this; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        for (const QAction *action : w->actions()) {
            if (!action->isEnabled() || !action->shortcuts().contains(pressed))
                continue;
            const Qt::ShortcutContext context = action->shortcutContext();
            // A widget shortcut counts only on the field itself, and a window shortcut only on the
            // field or the window. The remaining contexts match on whichever level they are found.
            if (context == Qt::WidgetShortcut && w != this)
                continue;
            if (context == Qt::WindowShortcut && !w->isWindow() && w != this)
                continue;
            return true;
        }
    }
    return false;
}

bool TNumEdit::event(QEvent *event)
{
    // A menu shortcut of the field or its window wins over the edit's own keys (Ctrl+Z is
    // the zoom list's, not undo).
    if (event->type() == QEvent::ShortcutOverride && menuShortcutFor(static_cast<QKeyEvent *>(event))) {
        // Ignoring the override lets Qt carry on with shortcut matching. QLineEdit would accept it
        // for its own editing keys and so get an ordinary key press.
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

// ---------------------------------------------------------------- focus and mouse

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // Neither a closing popup nor the return after a failed range check is a new entry, so OnEnter
    // stays silent and the text is not rewritten.
    if (m_refocusing || (event->reason() == Qt::PopupFocusReason && m_entered)) {
        QLineEdit::focusInEvent(event);
        if (m_refocusing)
            selectAll();
        return;
    }
    // The window coming back to the front: the field never left.
    const bool reactivated = event->reason() == Qt::ActiveWindowFocusReason && m_entered;
    QPointer<TNumEdit> self(this);
    setText(plainText(Value()));
    if (!self)
        return;
    m_focusByMouse = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
    if (!reactivated) {
        // Set before the handler runs, so a focus change made inside OnEnter already counts as
        // leaving.
        m_entered = true;
        nemra::ui::fire(m_onEnter, this);
        if (!self)
            return;
    }
    selectAll();
}

bool TNumEdit::rangeCheck()
{
    // Two zeros mean no check. Once one bound is set the other still applies at 0, so a maximum of
    // 100 alone accepts 0 to 100.
    if (FMaxValue == 0 && FMinValue == 0)
        return true;
    const long double value = Value();
    return FMinValue <= value && value <= FMaxValue;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    QLineEdit::focusOutEvent(event);
    update();
    // Another window or a menu in front, or a focus never entered: not leaving the field.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !m_entered)
        return;
    if (rangeCheck()) {
        // Cleared before OnExit, so a focus loss caused by the handler does not fire it again.
        m_entered = false;
        nemra::ui::fire(m_onExit, this);
        return;
    }
    QPointer<TNumEdit> self(this);
    if (FOnOutOfRange)
        nemra::ui::fire(FOnOutOfRange, this);
    else
        nemra::ui::services().beep().beep();
    if (!self)
        return;
    selectAll();
    // The flag must surround setFocus, because focusInEvent reads it during that call. m_entered
    // stays true, as OnExit has not fired.
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool firstPress = m_focusByMouse;
    m_focusByMouse = false;
    QLineEdit::mousePressEvent(event);
    // The base handler places the caret and drops the selection made on entry, so it is made
    // again. A later press finds the flag cleared and places the caret normally.
    if (firstPress && event->button() == Qt::LeftButton)
        selectAll();
}

// ---------------------------------------------------------------- painting

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &painter, this);
    // The client rectangle: inside the frame the style draws.
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    painter.fillRect(r, palette().brush(QPalette::Base));

    const QString shown = displayText(Value());
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(shown);
    // The same margins as the edit's own text, so the number does not jump on focus.
    const int x0 = textMargins().left() + kLineEditHorizontalMargin;
    int x = r.left() + x0;
    if (FAlignment == TAlignment::RightJustify)
        x = r.left() + r.width() - width - x0 - 1;
    else if (FAlignment == TAlignment::Center)
        x = (r.left() + r.left() + r.width() - width) / 2;
    const QRect line = r.adjusted(0, kLineEditVerticalMargin, 0, -kLineEditVerticalMargin);
    // The added 1 rounds up: a 15-pixel font in a 20-pixel line starts 3 pixels down.
    const int top = line.top() + (line.height() - fm.height() + 1) / 2;

    // Grouping can make the shown text wider than the one fitsWidth measured, so clipping keeps it
    // off the frame.
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::Text)
                               : palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(x, top + fm.ascent(), shown);
}
