#include "testing/processtesting.h"

#include "testing/platformstore.h"

#include <QMutex>

namespace platform {
namespace testing {

namespace {

struct StartRecord
{
    QMutex mutex;
    QList<ProcessStart> starts;
};

StartRecord& record()
{
    static StartRecord starts;
    return starts;
}

} // namespace

QList<ProcessStart> recordedProcessStarts()
{
    QMutexLocker lock(&record().mutex);
    return record().starts;
}

void clearRecordedProcessStarts()
{
    QMutexLocker lock(&record().mutex);
    record().starts.clear();
}

void recordProcessStart(const ProcessStart& start)
{
    QMutexLocker lock(&record().mutex);
    record().starts.append(start);
}

void setProcessStartEnabled(bool enabled)
{
    PlatformStore::instance().set(PlatformStore::ProcessStartEnabled, enabled);
}

void setLaunchExePath(const QString& path)
{
    PlatformStore::instance().set(PlatformStore::LaunchExePath, path);
}

} // namespace testing
} // namespace platform
