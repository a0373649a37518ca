/*
 * Routes a triggered action through ui::dispatch() to click(), which calls the handler with the
 * item as sender.
 */
#include "widgets/MenuItem.h"

#include "ui/Dispatch.h"

namespace nemra::widgets {

MenuItem::MenuItem(QObject *parent)
    : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { ui::dispatch(this, [this] { click(); }); });
}

void MenuItem::click()
{
    if (m_onClick)
        m_onClick(this);
}

} // namespace nemra::widgets
