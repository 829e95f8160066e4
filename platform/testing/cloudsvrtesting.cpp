/*
 * Holds one process-wide switch, on at first, for whether the cloud service proxy is offered; the
 * reset undoes what the setter stored.
 */
#include "testing/cloudsvrtesting.h"

#include "testing/testvalue.h"

namespace platform {
namespace testing {

namespace {
TestValue<bool>& available()
{
    static TestValue<bool> value(true);
    return value;
}
} // namespace

void setCloudSvrProxyAvailable(bool value)
{
    available().set(value);
}

bool cloudSvrProxyAvailable()
{
    return available().get();
}

void resetCloudSvrControls()
{
    available().reset();
}

} // namespace testing
} // namespace platform
