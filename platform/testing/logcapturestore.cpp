#include "testing/logcapturestore.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

LogCaptureStore& LogCaptureStore::instance()
{
    static LogCaptureStore store;
    // Each test reads only its own lines (whether capturing is on stays as it is).
    static const tuning::ResetHook emptied(
        [] {
            LogCaptureStore& store = instance();
            store.clear();
        },
        tuning::ResetHook::EmptiesRecords);
    return store;
}

void LogCaptureStore::setEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_enabled = enabled;
}

void LogCaptureStore::append(const QString& level, const QString& tag, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (m_enabled)
        m_lines.append({level, tag, text});
}

// The copy is taken under the lock, so the caller can walk it while other threads append.
QList<CapturedLogLine> LogCaptureStore::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void LogCaptureStore::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

} // namespace testing
} // namespace platform
