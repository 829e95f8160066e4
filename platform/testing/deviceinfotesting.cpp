#include "testing/deviceinfotesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct DeviceControls
{
    tuning::Knob<DeviceInfo> info;
    tuning::Knob<QString> uuid;
};

DeviceControls& controls()
{
    static DeviceControls values;
    return values;
}

} // namespace

void setDeviceInfo(const DeviceInfo& info)
{
    controls().info.set(info);
}

void resetDeviceInfo()
{
    controls().info.reset();
    controls().uuid.reset();
}

void setDeviceUuid(const QString& uuid)
{
    controls().uuid.set(uuid);
}

QString deviceUuid()
{
    return controls().uuid.get();
}

DeviceInfo deviceInfo()
{
    return controls().info.get();
}

} // namespace testing
} // namespace platform
