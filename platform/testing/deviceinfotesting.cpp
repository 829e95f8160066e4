#include "testing/deviceinfotesting.h"

#include <QMutex>

namespace platform {
namespace testing {

namespace {

QMutex g_mutex;
DeviceInfo g_info;

} // namespace

void setDeviceInfo(const DeviceInfo& info)
{
    QMutexLocker lock(&g_mutex);
    g_info = info;
}

void resetDeviceInfo()
{
    setDeviceInfo(DeviceInfo());
}

DeviceInfo deviceInfo()
{
    QMutexLocker lock(&g_mutex);
    return g_info;
}

} // namespace testing
} // namespace platform
