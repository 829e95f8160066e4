#include "tuning/knob.h"

#include <QList>
#include <QPair>
#include <QRecursiveMutex>

namespace platform {
namespace tuning {

namespace {

struct Registry
{
    // A hook may make or unload what enrols knobs of its own (a plug-in's statics) while it runs.
    QRecursiveMutex mutex;
    QList<QPair<KnobBase*, int>> entries;
};

Registry& registry()
{
    // Never destroyed: knobs of libraries unloaded at the process's end withdraw after every static here.
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

void KnobBase::enrol(Stage stage)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.entries.append({this, static_cast<int>(stage)});
}

void KnobBase::withdraw()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (int i = r.entries.size() - 1; i >= 0; --i) {
        if (r.entries.at(i).first == this)
            r.entries.removeAt(i);
    }
}

ResetHook::ResetHook(std::function<void()> forget, Kind kind)
    : m_forget(std::move(forget))
{
    enrol(kind == EmptiesRecords ? Stage::Records : Stage::State);
}

ResetHook::~ResetHook()
{
    withdraw();
}

void ResetHook::reset()
{
    if (m_forget)
        m_forget();
}

void resetAll()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto isEnrolled = [&r](const QPair<KnobBase*, int>& entry) { return r.entries.contains(entry); };
    for (const KnobBase::Stage stage :
         {KnobBase::Stage::Value, KnobBase::Stage::State, KnobBase::Stage::Records}) {
        // What a hook makes or lets go while it runs is seen by the next round, not this one.
        const QList<QPair<KnobBase*, int>> entries = r.entries;
        for (int i = entries.size() - 1; i >= 0; --i) {
            const QPair<KnobBase*, int>& entry = entries.at(i);
            if (entry.second == static_cast<int>(stage) && isEnrolled(entry))
                entry.first->reset();
        }
    }
}

} // namespace tuning
} // namespace platform
