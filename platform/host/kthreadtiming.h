#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// The host's start-up thread timing: the host moves through start-up states
// (flags such as 1 and 4) and finally finishes; work registered for a state
// runs once when the host reaches it.
class KThreadTiming : public QObject
{
    Q_OBJECT

public:
    explicit KThreadTiming(QObject* parent = nullptr);
    ~KThreadTiming() override;

    bool isThreadTimingFinished() const;
    // Runs `callback` once when the host reaches `stateFlag` (at once, on a
    // later turn, when it is already reached), while `context` lives.
    void registerThreadTimingCallback(int stateFlag, QObject* context, std::function<void()> callback);

    // The host's side: reaching a state runs what waits for it, on a later turn.
    void reachState(int stateFlag);
    // Reaches every state.
    void finish();

    // Back to the state before start-up, nothing registered.
    void reset();

private:
    struct Waiter
    {
        int stateFlag = 0;
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    void runReached();

    int m_reached = 0;
    bool m_finished = false;
    QList<Waiter> m_waiters;
};
