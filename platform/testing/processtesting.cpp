/*
 * Keeps a log of process starts and two settings, each value under its own lock. Readers get a
 * copy of the log, so later starts do not change a list they already hold.
 */
#include "testing/processtesting.h"

#include "testing/testvalue.h"

namespace platform {
namespace testing {

namespace {

struct ProcessControls
{
    TestValue<QList<ProcessStart>> starts;
    TestValue<bool> startEnabled{true};
    TestValue<QString> launchExePath;
};

ProcessControls& controls()
{
    static ProcessControls values;
    return values;
}

} // namespace

QList<ProcessStart> recordedProcessStarts()
{
    return controls().starts.get();
}

void clearRecordedProcessStarts()
{
    controls().starts.reset();
}

void recordProcessStart(const ProcessStart& start)
{
    // Appends under the list's lock, so starts from several threads are all kept, in the order in
    // which they got the lock.
    controls().starts.update([&](QList<ProcessStart>& starts) { starts.append(start); });
}

void setProcessStartEnabled(bool enabled)
{
    controls().startEnabled.set(enabled);
}

bool processStartEnabled()
{
    return controls().startEnabled.get();
}

void setLaunchExePath(const QString& path)
{
    controls().launchExePath.set(path);
}

QString launchExePath()
{
    return controls().launchExePath.get();
}

void resetProcessControls()
{
    controls().starts.reset();
    controls().startEnabled.reset();
    controls().launchExePath.reset();
}

} // namespace testing
} // namespace platform
