#pragma once
#include "ui/Events.h"

#include <QAction>

namespace nemra::widgets {

// An item of a PopupMenu: caption, shortcut and click event. Triggering it (menu choice
// or shortcut) runs the handler through ui::dispatch(); click() runs it directly.
// An item without a handler does nothing, but its shortcut still takes the key.
class MenuItem : public QAction
{
    Q_OBJECT
public:
    explicit MenuItem(QObject *parent = nullptr);

    ui::NotifyEvent onClick() const { return m_onClick; }
    void setOnClick(ui::NotifyEvent handler) { m_onClick = std::move(handler); }

    void click();

private:
    ui::NotifyEvent m_onClick;
};

} // namespace nemra::widgets
