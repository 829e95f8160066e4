/*
 * Holds callbacks until their start-up flag is reached, then runs each from the event loop.
 * Registering, reachState and finish only queue a zero timer, and runReached does the work, so a
 * callback does not run inside the call that made it due.
 */
#include "host/kthreadtiming.h"

#include <QTimer>

KThreadTiming::KThreadTiming(QObject* parent)
    : QObject(parent)
{}

KThreadTiming::~KThreadTiming() = default;

bool KThreadTiming::isThreadTimingFinished() const
{
    return m_finished;
}

void KThreadTiming::registerThreadTimingCallback(int stateFlag, QObject* context,
                                                 std::function<void()> callback)
{
    if (!callback)
        return;
    m_waiters.append({stateFlag, context, std::move(callback)});
    if (m_finished || (m_reached & stateFlag))
        QTimer::singleShot(0, this, [this] { runReached(); });
}

void KThreadTiming::reachState(int stateFlag)
{
    m_reached |= stateFlag;
    QTimer::singleShot(0, this, [this] { runReached(); });
}

void KThreadTiming::finish()
{
    m_finished = true;
    m_reached = ~0;
    QTimer::singleShot(0, this, [this] { runReached(); });
}

void KThreadTiming::reset()
{
    m_reached = 0;
    m_finished = false;
    m_waiters.clear();
}

void KThreadTiming::runReached()
{
    // Due waiters leave the list before the first callback runs, so a callback may register or
    // reset without disturbing the loop.
    QList<Waiter> due;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        // One shared bit is enough: a waiter for 5 is due once 1 or 4 is reached.
        if (m_finished || (m_reached & it->stateFlag)) {
            due.append(*it);
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiter& waiter : due) {
        if (waiter.context)
            waiter.callback();
    }
}
