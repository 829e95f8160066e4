/*
 * Passes on the leak-checker flag held by the testing state.
 */
#include "qlx/runtime.h"

#include "testing/platformstate.h"

namespace qlx {

bool isVldTurnedOn()
{
    return platform::testing::vldTurnedOn();
}

} // namespace qlx
