#pragma once

namespace nemra::ui {

// The screen's mouse cursor as a whole window of the module sees it: the default arrow or
// the hourglass a window shows while it waits for the server.
enum class Cursor { Default, HourGlass };

// Sets the application-wide cursor. The real implementation overrides Qt's cursor for every
// window; tests install CursorServiceDouble, which records each change.
class CursorService
{
public:
    virtual ~CursorService() = default;
    virtual Cursor cursor() const = 0;
    virtual void setCursor(Cursor cursor) = 0;
};

// Shows the hourglass while it lives and sets the default cursor back when it goes, on
// every way out of the scope (return, error, silent abort). Uses the installed service.
class HourGlass
{
public:
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass &) = delete;
    HourGlass &operator=(const HourGlass &) = delete;
};

} // namespace nemra::ui
