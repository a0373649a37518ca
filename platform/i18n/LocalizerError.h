#pragma once
#include <stdexcept>

namespace nemra::i18n {

// A translation file that exists but cannot be read or is not in the expected form.
class LocalizerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace nemra::i18n
