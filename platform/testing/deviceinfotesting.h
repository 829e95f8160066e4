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

// The device's UUID form (KDcInfoCDetail::getUuid); a null text keeps the machine's.
void setDeviceUuid(const QString& uuid);
QString deviceUuid();

} // namespace testing
} // namespace platform
