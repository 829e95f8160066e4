#include "opsconfig/norvaneservice/timerschedule.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"
#include "tuning/moduleknobs.h"

#include <QTimer>

namespace norvaneservice {

class TimerSchedule::Private
{
public:
    QTimer timer; // no parent: it lives and dies with this part
    Task task;
    int firstDelayMs = kFirstDelayMs;
    int intervalMs = kIntervalMs;
};

TimerSchedule::TimerSchedule(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->timer.setSingleShot(true);
    d->firstDelayMs = qMax(0, platform::tuning::prerequestFirstDelayMs().get().value_or(kFirstDelayMs));
    connect(&d->timer, &QTimer::timeout, this, &TimerSchedule::OnTimeout);
}

TimerSchedule::~TimerSchedule() = default;

void TimerSchedule::Schedule(Task task)
{
    d->task = std::move(task);
    d->timer.start(d->firstDelayMs);
}

void TimerSchedule::setDelays(int firstDelayMs, int intervalMs)
{
    d->firstDelayMs = qMax(0, firstDelayMs);
    d->intervalMs = qMax(0, intervalMs);
    if (d->timer.isActive())
        d->timer.start(d->firstDelayMs);
}

bool TimerSchedule::isActive() const
{
    return d->timer.isActive();
}

int TimerSchedule::remainingMs() const
{
    return d->timer.remainingTime();
}

void TimerSchedule::OnTimeout()
{
    NORVANE_LOG_INFO(L"");
    // A copy: the task may give a new one.
    const Task task = d->task;
    if (task)
        task();
    d->timer.start(d->intervalMs);
}

} // namespace norvaneservice
