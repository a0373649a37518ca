#pragma once
#include "ui/Events.h"

#include <functional>

class QObject;

namespace nemra::ui {

// Runs an event handler so that no C++ exception ever reaches Qt's event loop.
// SilentAbort is dropped; any other exception goes to Application::handleException()
// (the exception hook, or the default error box), with `sender` as the object where it
// arose. Returns true when the handler finished without an exception.
// Every event handler that a window or component binds runs through here.
bool dispatch(QObject *sender, const std::function<void()> &handler) noexcept;

// Fires a component event through dispatch(); an empty handler does nothing and counts
// as finished.
bool fire(const NotifyEvent &event, QObject *sender) noexcept;

} // namespace nemra::ui
