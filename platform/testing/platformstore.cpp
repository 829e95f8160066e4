/*
 * Each access holds the mutex for a single hash operation, so a read followed by a write is two
 * separate steps and another thread may come between them.
 */
#include "testing/platformstore.h"

namespace platform {
namespace testing {

PlatformStore& PlatformStore::instance()
{
    static PlatformStore store;
    return store;
}

QVariant PlatformStore::value(Key key, const QVariant& fallback) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key, fallback);
}

void PlatformStore::set(Key key, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, value);
}

void PlatformStore::reset(Key key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
}

} // namespace testing
} // namespace platform
