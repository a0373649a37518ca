#pragma once
#include <QChar>

#include <exception>
#include <functional>

class QObject;

namespace nemra::ui {

// Event handlers are plain values so that a window can read the handler bound to a
// component, keep it, and bind another one in its place at run time.

// A component event that only tells who raised it.
using NotifyEvent = std::function<void(QObject *sender)>;

// A typed character. The handler may replace the character, or set it to the null
// character so that the control never receives it.
using KeyPressEvent = std::function<void(QObject *sender, QChar &key)>;

// What happens to a form that is being closed; an OnClose handler may change it.
enum class CloseAction {
    None, // the form stays open
    Hide, // the form is hidden (the default)
    Free, // the form is hidden and released
};
using CloseEvent = std::function<void(QObject *sender, CloseAction &action)>;

// The application's exception hook: receives every error that escaped an event handler.
using ExceptionHook = std::function<void(QObject *sender, const std::exception &error)>;

} // namespace nemra::ui
