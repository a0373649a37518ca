/*
 * Throws and recognises the exception that ends an action without a message, and turns a caught
 * error into text. Both queries rethrow the pointer to learn its type, so it must not be null.
 */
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

bool isSilentAbort(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

} // namespace nemra::ui
