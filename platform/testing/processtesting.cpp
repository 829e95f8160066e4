#include "testing/processtesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct ProcessControls
{
    tuning::Knob<QList<ProcessStart>> starts;
    tuning::Knob<bool> startEnabled{true};
    tuning::Knob<QString> launchExePath;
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

} // namespace testing
} // namespace platform
