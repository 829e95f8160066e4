#include "testing/skintesting.h"

#include "testing/platformstore.h"

namespace platform {
namespace testing {

void setDarkSkin(bool dark)
{
    PlatformStore::instance().set(PlatformStore::DarkSkin, dark);
}

} // namespace testing
} // namespace platform
