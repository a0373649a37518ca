#pragma once

namespace nemra::ui {

// The default system beep.
class BeepService
{
public:
    virtual ~BeepService() = default;
    virtual void beep() = 0;
};

} // namespace nemra::ui
