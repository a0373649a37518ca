#pragma once
#include <exception>

namespace nemra::ui {

// Raised by a handler that wants to stop the current action without any message.
// dispatch() and Application::handleException() drop it silently.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override;
};

// Throws SilentAbort.
[[noreturn]] void abort();

} // namespace nemra::ui
