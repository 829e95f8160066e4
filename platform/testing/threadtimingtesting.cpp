#include "testing/threadtimingtesting.h"

#include "host/kcoreapplication.h"
#include "host/kthreadtiming.h"
#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

KThreadTiming* timing()
{
    auto* app = qobject_cast<KCoreApplication*>(QCoreApplication::instance());
    return app ? app->getThreadTiming() : nullptr;
}

} // namespace

void finishThreadTiming()
{
    if (KThreadTiming* t = timing())
        t->finish();
}

void reachThreadTimingState(int stateFlag)
{
    if (KThreadTiming* t = timing())
        t->reachState(stateFlag);
}

void resetThreadTiming()
{
    if (KThreadTiming* t = timing())
        t->reset();
}

namespace {

// The application's start-up runs once per process; each test starts before it.
const tuning::ResetHook g_forgetTiming(&resetThreadTiming);

} // namespace

} // namespace testing
} // namespace platform
