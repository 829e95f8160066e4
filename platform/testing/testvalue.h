#pragma once

#include <QMutex>

#include <utility>

namespace platform {
namespace testing {

// One test control: a typed value with its default, read by a stand-in on any thread and set by a
// test. reset() brings the default back.
template <typename T> class TestValue
{
public:
    explicit TestValue(T initial = T())
        : m_initial(initial)
        , m_value(std::move(initial))
    {}

    T get() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }

    void set(T value)
    {
        QMutexLocker lock(&m_mutex);
        m_value = std::move(value);
    }

    // Changes the value in place under the lock (a clock that moves on, a record that grows).
    template <typename Change> void update(Change&& change)
    {
        QMutexLocker lock(&m_mutex);
        change(m_value);
    }

    void reset() { set(m_initial); }

private:
    mutable QMutex m_mutex;
    const T m_initial;
    T m_value;
};

} // namespace testing
} // namespace platform
