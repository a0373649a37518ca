#pragma once
#include "ui/BeepService.h"

namespace nemra::ui {

// BeepService over QApplication::beep().
class QtBeepService : public BeepService
{
public:
    void beep() override;
};

} // namespace nemra::ui
