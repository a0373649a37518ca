/*
 * Sets the cursor at both ends of a scope without counting nested ones: the inner end already
 * restores the default.
 */
#include "ui/CursorService.h"

#include "ui/Services.h"

namespace nemra::ui {

HourGlass::HourGlass()
{
    services().cursor().setCursor(Cursor::HourGlass);
}

HourGlass::~HourGlass()
{
    services().cursor().setCursor(Cursor::Default);
}

} // namespace nemra::ui
