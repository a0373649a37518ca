/*
 * Finds the popup menu item that a key press should run and clicks it. eventFilter passes
 * ShortcutOverride and KeyPress events to itemFor, which walks from the receiving control up to
 * the window. A match is claimed at ShortcutOverride and run at KeyPress; without a match the
 * event goes on as usual.
 */
#include "MenuShortcuts.h"

#include "ui/Dispatch.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace lookup {

namespace {

// Pressed key and item shortcut both pass through here, so Ctrl with the pad's Enter equals
// Ctrl+Return.
QKeyCombination normalised(QKeyCombination key)
{
    Qt::Key k = key.key();
    if (k == Qt::Key_Enter)
        k = Qt::Key_Return;
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, k);
}

} // namespace

MenuShortcuts::MenuShortcuts(QWidget *window, const QList<nemra::widgets::PopupMenu *> &menus)
    : QObject(window), m_window(window)
{
    for (nemra::widgets::PopupMenu *menu : menus)
        m_menus.append(menu);
    // On the application: the first receiver of a key is the focused control, whichever it is.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

MenuShortcuts::~MenuShortcuts()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

nemra::widgets::MenuItem *MenuShortcuts::itemFor(QWidget *control, const QKeyEvent *key) const
{
    // The filter sees the whole application, so keys of other windows stop here.
    if (!m_window || !control || control->window() != m_window)
        return nullptr;
    const QKeyCombination pressed = normalised(key->keyCombination());
    // The window itself is still looked at, then the walk ends: its parent would be another
    // window.
    for (QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        for (const QPointer<nemra::widgets::PopupMenu> &menu : m_menus) {
            if (!menu || menu->attachedTo() != w)
                continue;
            for (QAction *action : menu->actions()) {
                auto *item = qobject_cast<nemra::widgets::MenuItem *>(action);
                // A disabled item does not end the search, so an outer menu may still answer. The
                // count test also keeps [0] off an empty shortcut.
                if (!item || !item->isEnabled() || !item->isVisible() || item->shortcut().count() != 1)
                    continue;
                if (normalised(item->shortcut()[0]) == pressed)
                    return item;
            }
        }
    }
    return nullptr;
}

bool MenuShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    nemra::widgets::MenuItem *item = itemFor(static_cast<QWidget *>(watched), key);
    if (!item)
        return false;
    // Claiming the shortcut keeps Qt's own shortcut search out; the key press that follows
    // runs the item.
    event->accept();
    if (type == QEvent::KeyPress)
        nemra::ui::dispatch(item, [item] { item->click(); });
    return true;
}

} // namespace lookup
