#include "testing/clocktesting.h"

#include "tuning/knob.h"

#include <optional>

namespace platform {
namespace testing {

namespace {

struct Clock
{
    std::optional<qint64> fixedAtMs; // set: stopped there
    qint64 offsetMs = 0;
};

tuning::Knob<Clock>& clock()
{
    static tuning::Knob<Clock> value;
    return value;
}

} // namespace

void setCurrentDateTime(const QDateTime& at)
{
    // An invalid time clears only the stop; an offset gathered earlier by advanceClock stays and
    // applies again.
    clock().update([&](Clock& c) {
        c.fixedAtMs = at.isValid() ? std::optional<qint64>(at.toMSecsSinceEpoch()) : std::nullopt;
    });
}

void advanceClock(qint64 ms)
{
    clock().update([&](Clock& c) {
        // A clock stopped at 1000 and advanced by 500 answers 1500 whatever the real time is.
        if (c.fixedAtMs)
            *c.fixedAtMs += ms;
        else
            c.offsetMs += ms;
    });
}

void resetClock()
{
    clock().reset();
}

qint64 clockMSecsSinceEpoch(qint64 realNowMs)
{
    const Clock c = clock().get();
    return c.fixedAtMs ? *c.fixedAtMs : realNowMs + c.offsetMs;
}

} // namespace testing
} // namespace platform
