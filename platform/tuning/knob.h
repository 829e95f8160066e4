#pragma once

#include <QMutex>

#include <functional>
#include <utility>

// Knobs: the values a test or the sample host turns to change how the module or the platform's
// stand-ins run (a shorter wait, a fixed seed, a stand-in switched off), each a typed value with its
// default. A knob enrols itself in one registry of the process when it is made, so that resetAll()
// returns every knob ever made to its default without a list kept by hand; a fixture calls it around
// each test, so that no test inherits another's settings.
//
// State that a fresh process would not have and that is no value (a singleton made once, a class
// registered once, records kept) enrols a ResetHook beside it: resetAll() runs it after the knobs.
//
// The registry lives in the platform library, which the module, the tests and the sample host all
// link: the module's own knobs are declared in tuning/moduleknobs.h, the stand-ins' beside them.
namespace platform {
namespace tuning {

class KnobBase
{
public:
    KnobBase(const KnobBase&) = delete;
    KnobBase& operator=(const KnobBase&) = delete;

    virtual void reset() = 0;

protected:
    enum class Stage
    {
        Value,   // back to its default first: the hooks below may read knobs
        State,   // forget what the process made
        Records, // emptied last: what the hooks wrote in them goes too
    };

    KnobBase() = default;
    virtual ~KnobBase() = default;

    // Into the registry once the knob is whole, out of it before it goes.
    void enrol(Stage stage);
    void withdraw();

    friend void resetAll();
};

template <typename T> class Knob final : public KnobBase
{
public:
    explicit Knob(T initial = T())
        : m_initial(initial)
        , m_value(std::move(initial))
    {
        enrol(Stage::Value);
    }
    ~Knob() override { withdraw(); }

    // Read on any thread.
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

    // Changes the value in place under the knob's lock (a list that grows, a count taken one by one).
    template <typename Change> void update(Change&& change)
    {
        QMutexLocker lock(&m_mutex);
        change(m_value);
    }

    const T& defaultValue() const { return m_initial; }
    void reset() override { set(m_initial); }

private:
    mutable QMutex m_mutex;
    const T m_initial;
    T m_value;
};

// What a fresh process would not have, and how to forget it.
class ResetHook final : public KnobBase
{
public:
    enum Kind
    {
        ForgetsState,
        EmptiesRecords,
    };

    explicit ResetHook(std::function<void()> forget, Kind kind = ForgetsState);
    ~ResetHook() override;

    void reset() override;

private:
    std::function<void()> m_forget;
};

// Every knob made so far back to its default, then every hook run (the latest made first, as statics
// are destroyed): forgetting state before emptying records.
void resetAll();

} // namespace tuning
} // namespace platform
