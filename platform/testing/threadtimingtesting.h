#pragma once

// Test controls of the host's start-up thread timing (KThreadTiming).
namespace platform {
namespace testing {

// Finishes the application's thread timing (what the host does after start-up).
void finishThreadTiming();
// Reaches one start-up state.
void reachThreadTimingState(int stateFlag);
// Back to "not started", nothing registered.
void resetThreadTiming();

} // namespace testing
} // namespace platform
