#include "testing/dialogtesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct DialogControls
{
    tuning::Knob<bool> driven{false};
    tuning::Knob<QList<int>> presses;
    tuning::Knob<ModalDialogHook> hook;
    tuning::Knob<QList<ModalDialogRun>> runs;
};

DialogControls& controls()
{
    static DialogControls values;
    return values;
}

} // namespace

void setModalDialogsDriven(bool driven)
{
    controls().driven.set(driven);
}

bool modalDialogsDriven()
{
    return controls().driven.get();
}

void queueDialogPress(int press)
{
    controls().presses.update([press](QList<int>& presses) { presses.append(press); });
    controls().driven.set(true);
}

int takeDialogPress()
{
    // Esc is the answer for an empty queue. After queuing 0 and 2 on an empty queue, three calls
    // give 0, 2 and -1.
    int press = kDialogPressEsc;
    controls().presses.update([&press](QList<int>& presses) {
        if (!presses.isEmpty())
            press = presses.takeFirst();
    });
    return press;
}

void setModalDialogHook(ModalDialogHook hook)
{
    controls().hook.set(std::move(hook));
}

ModalDialogHook modalDialogHook()
{
    return controls().hook.get();
}

QList<ModalDialogRun> modalDialogRuns()
{
    return controls().runs.get();
}

void recordModalDialogRun(const ModalDialogRun& run)
{
    controls().runs.update([&run](QList<ModalDialogRun>& runs) { runs.append(run); });
}

} // namespace testing
} // namespace platform
