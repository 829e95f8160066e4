#pragma once

#include <QDateTime>

namespace platform {
namespace testing {

// Stops qlx::currentDateTime at `at` (an invalid time lets it run again).
void setCurrentDateTime(const QDateTime& at);
// Moves the clock forward (or back, with a negative value).
void advanceClock(qint64 ms);
// The real clock again.
void resetClock();

// What the suite's clock answers, in ms since the epoch, given the real time now.
qint64 clockMSecsSinceEpoch(qint64 realNowMs);

} // namespace testing
} // namespace platform
