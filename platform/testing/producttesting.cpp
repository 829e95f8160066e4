/*
 * Keeps one process-wide day count behind a setter and a getter, starting at -1, the negative that
 * means no fixed age.
 */
#include "testing/producttesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

tuning::Knob<int>& installedDaysKnob()
{
    static tuning::Knob<int> days{-1};
    return days;
}

} // namespace

void setInstalledDays(int days)
{
    installedDaysKnob().set(days);
}

int installedDays()
{
    return installedDaysKnob().get();
}

} // namespace testing
} // namespace platform
