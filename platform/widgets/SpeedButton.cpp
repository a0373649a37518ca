/*
 * Runs a user's click through ui::dispatch() into click(), which calls the handler with the button
 * as sender. The hint becomes the tool tip while hints are switched on.
 */
#include "widgets/SpeedButton.h"

#include "ui/Dispatch.h"

namespace nemra::widgets {

SpeedButton::SpeedButton(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus); // tool-bar buttons never take the focus from a field
    connect(this, &QAbstractButton::clicked, this, &SpeedButton::userClicked);
}

SpeedButton::SpeedButton(const QString &name, const QString &caption, QWidget *parent)
    : SpeedButton(parent)
{
    setObjectName(name);
    setCaption(caption);
}

void SpeedButton::setHint(const QString &hint)
{
    m_hint = hint;
    updateToolTip();
}

void SpeedButton::setShowHint(bool show)
{
    m_showHint = show;
    updateToolTip();
}

void SpeedButton::updateToolTip()
{
    // m_hint itself is kept, so switching hints on again brings the text back.
    setToolTip(m_showHint ? m_hint : QString());
}

void SpeedButton::click()
{
    if (m_onClick)
        m_onClick(this);
}

void SpeedButton::userClicked()
{
    ui::dispatch(this, [this] { click(); });
}

} // namespace nemra::widgets
