#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Plays the user on an operation's windows: the top-level ones that were not there before the request,
// the visible children of the host window, and a widget the module delivered. Each play waits until a
// window exists: "close" closes the host window (and the operation's windows with it), "shot" calls the
// cue when one is set, anything else clicks the enabled button with that text.
class OperationPlay : public QObject
{
public:
    OperationPlay(QStringList acts, std::unique_ptr<QWidget>& window, const QSet<QWidget*>& before,
                  const QPointer<QWidget>* delivered = nullptr);

    bool done() const { return m_acts.isEmpty(); }
    // Whether a window is left to play on.
    bool hasWindows() const { return !operationWindows().isEmpty(); }
    // The user waits while this answers true (a screenshot is being taken).
    void setHold(std::function<bool()> hold) { m_hold = std::move(hold); }
    // Called for the "shot" act; without a cue "shot" is a button's text like any other.
    void setCue(std::function<void()> cue) { m_cue = std::move(cue); }
    bool hasShotAct() const;

    QList<QWidget*> operationWindows() const;

    // Runs the event loop until an answer has come and the play is over or has no window left (while
    // `busy` answers true it goes on), `timeoutMs` at the most; once an answer has come, until nothing
    // the run asked for can answer any more (where a wrong second one would have come), `waitMs` at
    // the most.
    void runUntilAnswered(const int& answers, int timeoutMs, int waitMs, std::function<bool()> busy = {});

private:
    void step();

    std::function<bool()> m_hold;
    std::function<void()> m_cue;
    QStringList m_acts;
    std::unique_ptr<QWidget>& m_window;
    QSet<QWidget*> m_before;
    const QPointer<QWidget>* m_delivered;
    QTimer m_timer;
    int m_openBefore = 0; // the module's open answers before the run's request
};
