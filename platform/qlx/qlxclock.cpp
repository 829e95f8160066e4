#include "qlx/qlxclock.h"

#include "testing/clocktesting.h"

#include <QMutex>

namespace {

struct ClockState
{
    QMutex mutex;
    bool fixed = false;
    QDateTime fixedAt;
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
    ClockState& state = clockState();
    QMutexLocker lock(&state.mutex);
    if (state.fixed)
        return state.fixedAt;
    return QDateTime::currentDateTime().addMSecs(state.offsetMs);
}

qint64 currentMSecsSinceEpoch()
{
    return currentDateTime().toMSecsSinceEpoch();
}

} // namespace qlx

namespace platform {
namespace testing {

void setCurrentDateTime(const QDateTime& at)
{
    ClockState& state = clockState();
    QMutexLocker lock(&state.mutex);
    state.fixed = at.isValid();
    state.fixedAt = at;
}

void advanceClock(qint64 ms)
{
    ClockState& state = clockState();
    QMutexLocker lock(&state.mutex);
    if (state.fixed)
        state.fixedAt = state.fixedAt.addMSecs(ms);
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
