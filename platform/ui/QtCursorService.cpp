#include "ui/QtCursorService.h"

#include <QCursor>
#include <QGuiApplication>

namespace nemra::ui {

void QtCursorService::setCursor(Cursor cursor)
{
    m_cursor = cursor;
    // Without a GUI application there is no cursor to change (a batch run).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_pushed = false;
        return;
    }
    if (cursor == Cursor::HourGlass && !m_pushed) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_pushed = true;
    } else if (cursor == Cursor::Default && m_pushed) {
        QGuiApplication::restoreOverrideCursor();
        m_pushed = false;
    }
}

} // namespace nemra::ui
