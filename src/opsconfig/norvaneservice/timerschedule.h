#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace norvaneservice {

// Runs one task some time after it is given, then again and again at a
// longer interval.
class TimerSchedule : public QObject
{
    Q_OBJECT

public:
    using Task = std::function<void()>;

    static constexpr int kFirstDelayMs = 60000;
    static constexpr int kIntervalMs = 3600000;

    explicit TimerSchedule(QObject* parent = nullptr);
    ~TimerSchedule() override;

    // Replaces the task and starts the first delay again.
    void Schedule(Task task);

    // Shorter delays for tests.
    void setDelays(int firstDelayMs, int intervalMs);
    bool isActive() const;
    int remainingMs() const;

public Q_SLOTS:
    void OnTimeout();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace norvaneservice
