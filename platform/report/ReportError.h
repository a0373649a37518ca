#pragma once
#include <QString>

#include <stdexcept>
#include <string>

namespace nemra::report {

// Everything the report engine raises: what() is the UTF-8 message text.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

} // namespace nemra::report
