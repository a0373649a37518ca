#pragma once
// TNumEdit: a one-line field for a number with a fixed count of decimals.
//
// While focused it shows the plain number as typed; unfocused it paints the value itself,
// formatted with the regional decimal separator (QLocale()), optional thousands grouping
// and its own alignment. Typed characters go through the OnKeyPress handler first, then
// a filter (digits, sign, separator and the editing codes copy 3, backspace 8, paste 22
// and cut 24), a sign toggle on "-", the separator placement and the decimals limit.
// Leaving the field runs a range check when MinValue or MaxValue is not 0.
//
// Inside a full decimal part a typed digit (or a paste) overwrites: the last decimal drops
// off. Backspace, copy and cut insert nothing, so they never drop it: Backspace deletes the
// character before the caret, as everywhere else.
//
// Events run through nemra::ui::dispatch(), so their errors reach the exception hook.
// OnEnter and OnExit come in pairs for moves of the focus between controls; a window
// losing or regaining activation, or a context menu opening, neither leaves nor enters
// the field.
#include "ui/Events.h"

#include <QLineEdit>

#include <functional>

class TNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum class TAlignment { LeftJustify, RightJustify, Center };

    // A key that went down, before any character it types. Setting `key` to 0 swallows it.
    using KeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment alignment);
    quint8 Decimals() const { return FDecimals; }
    void setDecimals(quint8 decimals);
    long double MaxValue() const { return FMaxValue; }
    void setMaxValue(long double value) { FMaxValue = value; }
    long double MinValue() const { return FMinValue; }
    void setMinValue(long double value) { FMinValue = value; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);
    // Read from the text: its digits and its first decimal separator; negative when the
    // text starts with "-". Anything else in the text is skipped.
    long double Value() const;
    // The text becomes the value with Decimals digits and no grouping.
    void setValue(long double value);

    nemra::ui::NotifyEvent OnOutOfRange() const { return FOnOutOfRange; }
    void setOnOutOfRange(nemra::ui::NotifyEvent handler) { FOnOutOfRange = std::move(handler); }

    nemra::ui::NotifyEvent OnEnter() const { return m_onEnter; }
    void setOnEnter(nemra::ui::NotifyEvent handler) { m_onEnter = std::move(handler); }
    nemra::ui::NotifyEvent OnExit() const { return m_onExit; }
    void setOnExit(nemra::ui::NotifyEvent handler) { m_onExit = std::move(handler); }
    nemra::ui::NotifyEvent OnChange() const { return m_onChange; }
    void setOnChange(nemra::ui::NotifyEvent handler) { m_onChange = std::move(handler); }
    nemra::ui::KeyPressEvent OnKeyPress() const { return m_onKeyPress; }
    void setOnKeyPress(nemra::ui::KeyPressEvent handler) { m_onKeyPress = std::move(handler); }
    KeyEvent OnKeyDown() const { return m_onKeyDown; }
    void setOnKeyDown(KeyEvent handler) { m_onKeyDown = std::move(handler); }

    // The texts the field shows: plain while focused (what setValue writes) and formatted
    // while not (what the control paints).
    QString plainText(long double value) const;
    QString displayText(long double value) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Runs a typed character through OnKeyPress, the filter, sign toggle, separator placement
    // and decimals limit; returns the character the edit is to receive, or the null
    // character when it is swallowed. The edit's text and caret may change on the way.
    QChar keyPress(QChar key);
    QChar decimalSeparator() const;
    int selStart() const;
    bool allSelected() const;
    void reject(QChar &key) const;
    void filter(QChar &key);
    void signToggle(QChar &key);
    void separatorPlacement(QChar &key);
    void decimalsLimit(QChar &key);
    bool fitsWidth(QChar key) const;
    void deliver(QKeyEvent *original, QChar typed, QChar key);
    bool rangeCheck();
    bool menuShortcutFor(const QKeyEvent *event) const;

    TAlignment FAlignment = TAlignment::RightJustify;
    quint8 FDecimals = 2;
    long double FMaxValue = 0;
    long double FMinValue = 0;
    bool FShowSeparator = true;
    nemra::ui::NotifyEvent FOnOutOfRange;

    nemra::ui::NotifyEvent m_onEnter;
    nemra::ui::NotifyEvent m_onExit;
    nemra::ui::NotifyEvent m_onChange;
    nemra::ui::KeyPressEvent m_onKeyPress;
    KeyEvent m_onKeyDown;

    // Between OnEnter and OnExit: the field is its window's current control.
    bool m_entered = false;
    // The focus came by a mouse press that has not been handled yet.
    bool m_focusByMouse = false;
    // The focus is being put back after a failed range check.
    bool m_refocusing = false;
};
