#pragma once

#include <QString>

// Test controls of the installation's identifiers (KDcInfoCDetail).
namespace platform {
namespace testing {

// A null text keeps the machine's own value.
struct DeviceInfo
{
    QString version;
    QString channelMark;
    QString hdid;
};

void setDeviceInfo(const DeviceInfo& info);
void resetDeviceInfo();
DeviceInfo deviceInfo();

} // namespace testing
} // namespace platform
