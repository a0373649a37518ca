/*
 * Passes text straight to and from the application clipboard, keeping no copy of its own.
 */
#include "ui/QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

namespace nemra::ui {

void QtClipboardService::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboardService::text() const
{
    return QGuiApplication::clipboard()->text();
}

} // namespace nemra::ui
