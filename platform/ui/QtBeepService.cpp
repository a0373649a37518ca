/*
 * Sounds the desktop's alert through the static QApplication::beep(), keeping no state.
 */
#include "ui/QtBeepService.h"

#include <QApplication>

namespace nemra::ui {

void QtBeepService::beep()
{
    QApplication::beep();
}

} // namespace nemra::ui
