#pragma once
#include "ui/CursorService.h"

namespace nemra::ui {

// CursorService over QGuiApplication's override cursor. It pushes one override of its own
// for the hourglass and pops only that one, so an override that someone else set (the
// host's) stays as it was.
class QtCursorService : public CursorService
{
public:
    Cursor cursor() const override { return m_cursor; }
    void setCursor(Cursor cursor) override;

private:
    Cursor m_cursor = Cursor::Default;
    bool m_pushed = false;
};

} // namespace nemra::ui
