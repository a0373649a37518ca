#pragma once
#include <QString>

#include <exception>

namespace nemra::ui {

// Raised by a handler that wants to stop the current action without any message.
// dispatch() and Application::handleException() drop it silently.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override;
};

// Throws SilentAbort. Call it qualified (nemra::ui::abort()): a plain abort() names the C
// library function.
[[noreturn]] void abort();

// What the error handlers ask of a caught error: whether it is a SilentAbort, and what it
// says (what() of a std::exception, else "Erro desconhecido.").
bool isSilentAbort(const std::exception_ptr &error);
QString messageOf(const std::exception_ptr &error);

} // namespace nemra::ui
