/*
 * Opens a context menu for one control and also registers the menu's actions on that control, so
 * that their shortcuts work while the menu is closed. attachTo() binds the actions already
 * present; actionEvent() binds or removes those that come and go later.
 */
#include "widgets/PopupMenu.h"

#include "widgets/MenuItem.h"

#include <QActionEvent>

namespace nemra::widgets {

PopupMenu::PopupMenu(QWidget *parent)
    : QMenu(parent)
{
}

PopupMenu::PopupMenu(const QString &name, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(name);
}

MenuItem *PopupMenu::addItem(const QString &name, const QString &caption,
                             const QKeySequence &shortcut, ui::NotifyEvent onClick)
{
    auto *item = new MenuItem(this);
    item->setObjectName(name);
    item->setText(caption);
    item->setShortcut(shortcut);
    item->setOnClick(std::move(onClick));
    // This raises actionEvent(), which binds the item at once if a control is attached.
    addAction(item);
    return item;
}

QAction *PopupMenu::addSeparatorItem(const QString &name)
{
    QAction *separator = addSeparator();
    separator->setObjectName(name);
    return separator;
}

void PopupMenu::attachTo(QWidget *control)
{
    // m_control is a QPointer, so it is null here if the old control has been destroyed.
    if (m_control) {
        for (QAction *action : actions())
            m_control->removeAction(action);
        // Without this, attaching to the same control twice would leave two connections, and an
        // old control would still open the menu.
        disconnect(m_control, nullptr, this, nullptr);
    }
    m_control = control;
    if (!control)
        return;
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_control)
            popup(m_control->mapToGlobal(pos));
    });
    for (QAction *action : actions())
        bind(action);
}

void PopupMenu::bind(QAction *action)
{
    // Before attachTo() there is nothing to bind to; it binds the waiting actions itself.
    if (!m_control || action->isSeparator())
        return;
    // On a window the keys work wherever the focus is in it; on a control, while the
    // focus is in the control or its children.
    action->setShortcutContext(m_control->isWindow() ? Qt::WindowShortcut
                                                     : Qt::WidgetWithChildrenShortcut);
    m_control->addAction(action);
}

MenuItem *PopupMenu::item(const QString &name) const
{
    for (QAction *action : actions()) {
        // The first match decides: a separator with this name gives nullptr through the cast.
        if (action->objectName() == name)
            return qobject_cast<MenuItem *>(action);
    }
    return nullptr;
}

void PopupMenu::actionEvent(QActionEvent *event)
{
    QMenu::actionEvent(event);
    if (event->type() == QEvent::ActionAdded)
        bind(event->action());
    else if (event->type() == QEvent::ActionRemoved && m_control)
        m_control->removeAction(event->action());
}

} // namespace nemra::widgets
