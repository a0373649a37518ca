#include "ui/KeyPreviewFilter.h"

#include "ui/Dispatch.h"
#include "ui/Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace nemra::ui {

namespace {

// The character a key press types, or null for keys that type none.
QChar typedChar(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(); // moves the focus, never a typed character
    default: break;
    }
    const QString text = event->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

int keyFor(QChar c)
{
    switch (c.unicode()) {
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    default: return int(c.toUpper().unicode());
    }
}

} // namespace

void KeyPreviewFilter::ensureInstalled()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<KeyPreviewFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new KeyPreviewFilter(app);
    app->installEventFilter(filter);
}

bool KeyPreviewFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (m_delivering.contains(event))
        return false;
    auto *target = static_cast<QWidget *>(watched);
    auto *form = qobject_cast<Form *>(target->window());
    if (!form || !form->keyPreview() || !form->onKeyPress())
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QChar typed = typedChar(keyEvent);
    if (typed.isNull())
        return false;

    QPointer<QWidget> guard(target);
    QChar key = typed;
    const KeyPressEvent handler = form->onKeyPress();
    const bool ok = dispatch(form, [&] { handler(form, key); });

    // A failed handler, a cleared key or a vanished control: the key goes nowhere.
    if (!ok || key.isNull() || !guard) {
        event->accept();
        return true;
    }
    if (key == typed) {
        m_delivering.append(event);
        QCoreApplication::instance()->notify(target, event);
        m_delivering.removeOne(event);
    } else {
        QKeyEvent replaced(QEvent::KeyPress, keyFor(key), keyEvent->modifiers(), QString(key),
                           keyEvent->isAutoRepeat(), keyEvent->count());
        m_delivering.append(&replaced);
        QCoreApplication::instance()->notify(target, &replaced);
        m_delivering.removeOne(&replaced);
    }
    // The delivery above already went up the parents; stop the outer one here.
    event->accept();
    return true;
}

} // namespace nemra::ui
