#pragma once
#include "ui/CursorService.h"

#include <QList>

namespace nemra::ui {

// Test double of CursorService: keeps the current cursor and every change asked for.
class CursorServiceDouble : public CursorService
{
public:
    Cursor cursor() const override { return m_cursor; }
    void setCursor(Cursor cursor) override
    {
        m_cursor = cursor;
        m_history.append(cursor);
    }
    const QList<Cursor> &history() const { return m_history; }
    void clear() { m_history.clear(); }

private:
    Cursor m_cursor = Cursor::Default;
    QList<Cursor> m_history;
};

} // namespace nemra::ui
