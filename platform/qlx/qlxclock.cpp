#include "qlx/qlxclock.h"

#include "testing/clocktesting.h"

#include <QMutex>

namespace {

// Kept in milliseconds since the epoch: turning the system clock into local
// time looks at the zone file on every call when TZ is not set.
struct ClockState
{
    QMutex mutex;
    bool fixed = false;
    qint64 fixedAtMs = 0;
    qint64 offsetMs = 0;
};

ClockState& clockState()
{
    static ClockState state;
    return state;
}

} // namespace

namespace qlx {

QDateTime currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

qint64 currentMSecsSinceEpoch()
{
    ClockState& state = clockState();
    QMutexLocker lock(&state.mutex);
    if (state.fixed)
        return state.fixedAtMs;
    return QDateTime::currentMSecsSinceEpoch() + state.offsetMs;
}

qint64 currentSecsSinceEpoch()
{
    // Whole seconds, rounded down also before the epoch.
    const qint64 ms = currentMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace qlx

namespace platform {
namespace testing {

void setCurrentDateTime(const QDateTime& at)
{
    ClockState& state = clockState();
    QMutexLocker lock(&state.mutex);
    state.fixed = at.isValid();
    state.fixedAtMs = at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

void advanceClock(qint64 ms)
{
    ClockState& state = clockState();
    QMutexLocker lock(&state.mutex);
    if (state.fixed)
        state.fixedAtMs += ms;
    else
        state.offsetMs += ms;
}

void resetClock()
{
    ClockState& state = clockState();
    QMutexLocker lock(&state.mutex);
    state.fixed = false;
    state.offsetMs = 0;
}

} // namespace testing
} // namespace platform
