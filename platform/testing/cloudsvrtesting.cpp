#include "testing/cloudsvrtesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {
tuning::Knob<bool>& available()
{
    static tuning::Knob<bool> value(true);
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

} // namespace testing
} // namespace platform
