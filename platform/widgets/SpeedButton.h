#pragma once
#include "ui/Events.h"

#include <QToolButton>

namespace nemra::widgets {

// A flat tool-bar button with a caption ('&' marks the Alt mnemonic), a hint and a click
// event. A user's click runs the bound handler through ui::dispatch(); click() runs it
// directly, so an error reaches the caller (as when a handler clicks another button).
// The handler is a value: a window may read it, keep it and bind another in its place.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);
    SpeedButton(const QString &name, const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    bool showHint() const { return m_showHint; }
    void setShowHint(bool show);
    bool flat() const { return autoRaise(); }
    void setFlat(bool flat) { setAutoRaise(flat); }

    ui::NotifyEvent onClick() const { return m_onClick; }
    void setOnClick(ui::NotifyEvent handler) { m_onClick = std::move(handler); }

    // Runs the click handler with this button as sender (no handler: nothing).
    // Hides QAbstractButton::click() on purpose: the handler, not the button animation.
    void click();

private:
    void userClicked();
    void updateToolTip();

    ui::NotifyEvent m_onClick;
    QString m_hint;
    bool m_showHint = false;
};

} // namespace nemra::widgets
