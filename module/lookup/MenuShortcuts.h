#pragma once
// The keys of a search window's popup menus, taken as the windows' users know them: a key
// goes to the first enabled item with that shortcut in the menu attached to the control that
// has the focus, else in the menu of the control that holds it, and so on up to the window.
// Qt alone would find two live items for one key (Enter in the word box: the search item of
// the box's menu and OK of the window's menu), call the key ambiguous and run neither.
//
// The numeric pad's Enter counts as Enter. A key taken here never reaches the control.
#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace nemra::widgets {
class MenuItem;
class PopupMenu;
}

namespace lookup {

class MenuShortcuts : public QObject
{
    Q_OBJECT
public:
    // Watches the keys of `window` (it becomes the parent); the menus are already attached.
    MenuShortcuts(QWidget *window, const QList<nemra::widgets::PopupMenu *> &menus);
    ~MenuShortcuts() override;

    // The item a key pressed in `control` runs, or nullptr.
    nemra::widgets::MenuItem *itemFor(QWidget *control, const QKeyEvent *key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QList<QPointer<nemra::widgets::PopupMenu>> m_menus;
};

} // namespace lookup
