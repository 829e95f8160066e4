/*
 * Holds the dark-skin switch in one knob made on first use, so setter, getter and reset share a
 * mutex-guarded value.
 */
#include "testing/skintesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct SkinControls
{
    tuning::Knob<bool> dark{false};
};

SkinControls& controls()
{
    static SkinControls values;
    return values;
}

} // namespace

void setDarkSkin(bool dark)
{
    controls().dark.set(dark);
}

bool darkSkin()
{
    return controls().dark.get();
}

void resetSkinControls()
{
    controls().dark.reset();
}

} // namespace testing
} // namespace platform
