/*
 * Keeps the dark-skin flag in a function-local static, built on first use, so code that runs
 * during static initialisation can use it too.
 */
#include "testing/skintesting.h"

#include "testing/testvalue.h"

namespace platform {
namespace testing {

namespace {

struct SkinControls
{
    TestValue<bool> dark{false};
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
