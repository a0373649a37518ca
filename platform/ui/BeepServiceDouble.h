#pragma once
#include "ui/BeepService.h"

namespace nemra::ui {

// Test double of BeepService: counts the beeps.
class BeepServiceDouble : public BeepService
{
public:
    void beep() override { ++m_count; }
    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    int m_count = 0;
};

} // namespace nemra::ui
