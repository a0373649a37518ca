/*
 * Declares a stateless clipboard adapter whose two calls go directly to Qt's clipboard.
 */
#pragma once
#include "ui/ClipboardService.h"

namespace nemra::ui {

// ClipboardService over QGuiApplication::clipboard().
class QtClipboardService : public ClipboardService
{
public:
    void setText(const QString &text) override;
    QString text() const override;
};

} // namespace nemra::ui
