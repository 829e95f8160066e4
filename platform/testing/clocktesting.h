#pragma once

#include <QDateTime>

namespace platform {
namespace testing {

// Stops qlx::currentDateTime at `at` (an invalid time lets it run again).
void setCurrentDateTime(const QDateTime& at);
// Moves the clock forward (or back, with a negative value).
void advanceClock(qint64 ms);
void resetClock();

} // namespace testing
} // namespace platform
