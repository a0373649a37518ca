#pragma once
#include "ui/Events.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace nemra::widgets {

class MenuItem;

// A context menu whose item shortcuts work in the whole control it is attached to,
// including its children (attached to a form: the whole window), also while the menu is
// closed.
class PopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent = nullptr);
    PopupMenu(const QString &name, QWidget *parent);

    // Adds an item named `name` (its objectName).
    MenuItem *addItem(const QString &name, const QString &caption,
                      const QKeySequence &shortcut = QKeySequence(),
                      ui::NotifyEvent onClick = ui::NotifyEvent());
    // Adds a separator named `name`.
    QAction *addSeparatorItem(const QString &name);

    // Makes this the context menu of `control` and its item shortcuts valid in `control`
    // and its children. Items added later are included.
    void attachTo(QWidget *control);
    QWidget *attachedTo() const { return m_control; }

    // The item named `name`, or nullptr.
    MenuItem *item(const QString &name) const;

protected:
    void actionEvent(QActionEvent *event) override;

private:
    void bind(QAction *action);
    QPointer<QWidget> m_control;
};

} // namespace nemra::widgets
