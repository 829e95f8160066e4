#pragma once

#include <QPoint>

#include <QString>

#include <functional>

class QWidget;

// The sample host waits as a user does: with the event loop running. It waits for what the module
// gives (a widget on screen, an answer, its requests ended), the given milliseconds bounding a failure.
namespace hostevents {

// Runs the event loop until `done` or `ms` passed; whether it was done. `done` is looked at every few
// milliseconds, and at once after recheck().
bool waitFor(const std::function<bool()>& done, int ms);
// What the wait under way looks at may have changed (an answer came): it looks again on the next turn.
void recheck();
// Delivers every event posted so far and the ones they post in turn (queued calls, deferred deletes,
// a pop-up's show), without waiting for timers or sockets.
void drainPostedEvents();
// The module's open answers now (platform::tuning::openAnswers).
int openAnswers();
// Whether nothing the run asked for can answer any more: the module's open answers are back to
// `baseline` (their count before the run's request) and what was posted has been delivered.
bool quiet(int baseline);
// Runs the event loop until quiet(baseline) or `ms` passed; whether it went quiet.
bool waitForQuiet(int baseline, int ms);
// Runs the event loop until `state` has not changed for `steadyMs` or `boundMs` passed: for what ends
// without a marker the host can wait for (requests the local server sees, rows a database gets).
void waitUntilSteady(const std::function<QString()>& state, int steadyMs, int boundMs);
// A left click as the user makes it: press and release at `at` inside `target`.
void mouseClick(QWidget* target, const QPoint& at);

} // namespace hostevents
