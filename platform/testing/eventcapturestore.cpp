#include "testing/eventcapturestore.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

EventCaptureStore& EventCaptureStore::instance()
{
    static EventCaptureStore store;
    // Each test reads only its own events (whether capturing is on stays as it is).
    static const tuning::ResetHook emptied(
        [] {
            EventCaptureStore& store = instance();
            store.clear();
            store.setDataCollectionAvailable(true);
        },
        tuning::ResetHook::EmptiesRecords);
    return store;
}

// Turning capture off keeps the events already stored; clear is what empties the list.
void EventCaptureStore::setEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_enabled = enabled;
}

void EventCaptureStore::append(const CapturedEvent& event)
{
    QMutexLocker lock(&m_mutex);
    // Checked under the same lock as the append, so nothing is added once setEnabled(false) has
    // returned.
    if (m_enabled)
        m_events.append(event);
}

QList<CapturedEvent> EventCaptureStore::events() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

void EventCaptureStore::clear()
{
    QMutexLocker lock(&m_mutex);
    m_events.clear();
}

void EventCaptureStore::setDataCollectionAvailable(bool available)
{
    QMutexLocker lock(&m_mutex);
    m_available = available;
}

bool EventCaptureStore::dataCollectionAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_available;
}

} // namespace testing
} // namespace platform
