#pragma once
#include "ui/Events.h"

#include <QAbstractSpinBox>

namespace nemra::widgets {

// An integer edit with up/down arrows. Its text may be anything the user typed or
// pasted; value() reads the text as a whole number and reads anything else as
// minValue(). When minValue() and maxValue() differ, values are kept within them;
// when they are equal (both 0 by default) there is no limit.
// Leaving the field only rewrites the text when the number in it is out of range.
class SpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    int minValue() const { return m_min; }
    void setMinValue(int value) { m_min = value; }
    int maxValue() const { return m_max; }
    void setMaxValue(int value) { m_max = value; }
    int increment() const { return m_increment; }
    void setIncrement(int step) { m_increment = step; }

    int value() const;
    void setValue(int value);
    // The text as it stands (any text); text() reads it.
    void setText(const QString &text);
    using QAbstractSpinBox::lineEdit;

    // Raised when the text changes (by the user or by setValue()).
    ui::NotifyEvent onChange() const { return m_onChange; }
    void setOnChange(ui::NotifyEvent handler) { m_onChange = std::move(handler); }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int checked(int value) const;

    int m_min = 0;
    int m_max = 0;
    int m_increment = 1;
    ui::NotifyEvent m_onChange;
};

} // namespace nemra::widgets
