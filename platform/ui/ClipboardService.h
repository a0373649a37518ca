#pragma once
#include <QString>

namespace nemra::ui {

// Plain text on the system clipboard.
class ClipboardService
{
public:
    virtual ~ClipboardService() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

} // namespace nemra::ui
