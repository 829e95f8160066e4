#pragma once

#include <functional>

namespace testsupport {

// One exec()/quit() cycle of the application: aboutToQuit is emitted once.
void runQuitCycle();

// Runs the event loop until `done` answers true or `timeoutMs` passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Delivers every event posted so far (queued calls, deferred deletes) and the
// ones they post in turn, without waiting for timers or sockets: after it,
// whatever was queued has happened.
void drainPostedEvents();

} // namespace testsupport
