#pragma once

#include <QPoint>

#include <functional>

class QWidget;

// The sample host waits as a user does: with the event loop running.
namespace hostevents {

void runEventsFor(int ms);
// Runs the event loop until `done` or `ms` passed; whether it was done.
bool waitFor(const std::function<bool()>& done, int ms);
// A left click as the user makes it: press and release at `at` inside `target`.
void mouseClick(QWidget* target, const QPoint& at);

} // namespace hostevents
