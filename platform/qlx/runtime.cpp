#include "qlx/runtime.h"

#include "testing/platformstore.h"

namespace qlx {

bool isVldTurnedOn()
{
    using platform::testing::PlatformStore;
    return PlatformStore::instance().value(PlatformStore::VldTurnedOn, false).toBool();
}

} // namespace qlx
