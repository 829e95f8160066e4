/*
 * Lets time pass and sends clicks while Qt events keep running, with waitFor built on short
 * runEventsFor slices.
 */
#include "hostevents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {

// How often a wait looks again.
constexpr int kPollMs = 20;

} // namespace

namespace hostevents {

void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Tested before the clock, so ms 0 still checks once; with 50, checks fall near 0, 20, 40 and
    // 60.
    while (!done()) {
        if (clock.elapsed() >= ms)
            return false;
        runEventsFor(kPollMs);
    }
    return true;
}

void mouseClick(QWidget* target, const QPoint& at)
{
    const QPoint global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // A release reports the buttons still held afterwards, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace hostevents
