/*
 * Uses the line edit's text as the only store of the value: value() parses it on each call and
 * setValue() writes the bounded number back. onChange hangs on textChanged, so setting the same
 * text again does not fire it.
 */
#include "widgets/SpinEdit.h"

#include "ui/Dispatch.h"

#include <QLineEdit>

namespace nemra::widgets {

SpinEdit::SpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setValue(0);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { ui::fire(m_onChange, this); });
}

int SpinEdit::checked(int value) const
{
    // With limits 1 and 10, 15 becomes 10; with equal limits it stays 15.
    if (m_max != m_min)
        return qBound(m_min, value, m_max);
    return value;
}

int SpinEdit::value() const
{
    bool ok = false;
    const int number = lineEdit()->text().trimmed().toInt(&ok, 10);
    // Empty text, words and numbers too large for an int all fail to parse and read as m_min.
    return checked(ok ? number : m_min);
}

void SpinEdit::setValue(int value)
{
    lineEdit()->setText(QString::number(checked(value)));
}

void SpinEdit::setText(const QString &text)
{
    lineEdit()->setText(text);
}

void SpinEdit::stepBy(int steps)
{
    // Text that is not a number steps from m_min.
    setValue(value() + steps * m_increment);
    selectAll();
}

QValidator::State SpinEdit::validate(QString &, int &) const
{
    return QValidator::Acceptable; // any text; value() decides what it means
}

void SpinEdit::fixup(QString &) const
{
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Only a number outside the limits is rewritten; other text stays as typed.
    bool ok = false;
    const int number = lineEdit()->text().trimmed().toInt(&ok, 10);
    if (ok && checked(number) != number)
        setValue(number);
}

} // namespace nemra::widgets
