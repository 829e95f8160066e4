/*
 * Stores replacement device identifiers and a separate UUID as process-wide values, guarded by one
 * mutex and handed out as copies.
 */
#include "testing/deviceinfotesting.h"

#include <QMutex>

namespace platform {
namespace testing {

namespace {

QMutex g_mutex;
DeviceInfo g_info;
QString g_uuid;

} // namespace

void setDeviceInfo(const DeviceInfo& info)
{
    QMutexLocker lock(&g_mutex);
    g_info = info;
}

void resetDeviceInfo()
{
    // No lock is taken here: each setter locks the mutex itself, and it is not recursive, so
    // holding it would deadlock.
    setDeviceInfo(DeviceInfo());
    setDeviceUuid(QString());
}

void setDeviceUuid(const QString& uuid)
{
    QMutexLocker lock(&g_mutex);
    g_uuid = uuid;
}

QString deviceUuid()
{
    QMutexLocker lock(&g_mutex);
    return g_uuid;
}

DeviceInfo deviceInfo()
{
    QMutexLocker lock(&g_mutex);
    return g_info;
}

} // namespace testing
} // namespace platform
