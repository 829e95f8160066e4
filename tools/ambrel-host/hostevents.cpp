#include "hostevents.h"

#include "tuning/openanswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {

// How often a wait looks again.
constexpr int kPollMs = 20;
// Each round delivers what the previous one posted; a longer chain of queued calls is a loop.
constexpr int kDrainRounds = 16;

// The waits under way, the innermost last: recheck() reaches the one whose loop runs.
struct Wait
{
    QEventLoop* loop;
    std::function<void()> check;
};

QList<Wait>& waits()
{
    static QList<Wait> running;
    return running;
}

} // namespace

namespace hostevents {

bool waitFor(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    const auto check = [&] {
        if (done() || clock.elapsed() >= ms)
            loop.quit();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(kPollMs);
    waits().append({&loop, check});
    loop.exec();
    waits().removeLast();
    return done();
}

void recheck()
{
    // Queued: the answer that calls this is still being delivered. A call left when the wait ended goes
    // with its loop.
    if (!waits().isEmpty())
        QMetaObject::invokeMethod(waits().last().loop, waits().last().check, Qt::QueuedConnection);
}

void drainPostedEvents()
{
    for (int round = 0; round < kDrainRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

int openAnswers()
{
    return platform::tuning::openAnswers();
}

bool quiet(int baseline)
{
    if (openAnswers() > baseline)
        return false;
    drainPostedEvents();
    // What the delivered events did may have opened another answer.
    return openAnswers() <= baseline;
}

bool waitForQuiet(int baseline, int ms)
{
    return waitFor([baseline] { return quiet(baseline); }, ms);
}

void waitUntilSteady(const std::function<QString()>& state, int steadyMs, int boundMs)
{
    QString last = state();
    QElapsedTimer steady;
    steady.start();
    waitFor(
        [&] {
            const QString now = state();
            if (now != last) {
                last = now;
                steady.restart();
            }
            return steady.elapsed() >= steadyMs;
        },
        boundMs);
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
