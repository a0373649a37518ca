#include "ui/SilentAbort.h"

namespace nemra::ui {

const char *SilentAbort::what() const noexcept
{
    return "Operation aborted";
}

void abort()
{
    throw SilentAbort();
}

} // namespace nemra::ui
