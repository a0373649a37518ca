/*
 * Turns the outcome of a handler into a bool, with fire() adding the case of an unbound event.
 */
#include "ui/Dispatch.h"

#include "ui/Application.h"
#include "ui/SilentAbort.h"

#include <stdexcept>

namespace nemra::ui {

bool dispatch(QObject *sender, const std::function<void()> &handler) noexcept
{
    try {
        if (handler)
            handler();
        return true;
    } catch (const SilentAbort &) {
        // Must precede the catch-all, which would otherwise report the abort as an error.
        return false;
    } catch (...) {
        Application::handleException(sender, std::current_exception());
        return false;
    }
}

bool fire(const NotifyEvent &event, QObject *sender) noexcept
{
    if (!event)
        return true;
    return dispatch(sender, [&] { event(sender); });
}

} // namespace nemra::ui
