#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// The answer to one accepted request, given at most once and ended exactly once.
//
// Every request the module accepts (a configuration, a tip, a workflow, a call
// session, a page's method) promises one answer, on a later turn than the call
// that asked for it. An AnswerOnce keeps that promise by construction, as a
// job class does:
//
// - finish() is the only way the answer leaves. The first finish() (or
//   cancel()) ends the answer; every later one is refused with a warning
//   naming the answer, and answers nobody.
// - An answer given while a StartScope of it lives (inside the call that
//   started the request) is delivered on a later turn of the event loop,
//   never inside that call. finishLater() always delivers on a later turn.
// - With a receiver, the answer is dropped once the receiver has been
//   destroyed; the answer is also dropped while the application closes down.
// - The end runs exactly once: after the answer was delivered, or at once when
//   it was dropped or cancelled. deleteWhenEnded() deletes an owner that lives
//   only for this answer at that point (later, through deleteLater). An answer
//   whose last handle goes while it is open ends there, answering nobody and
//   running no end handler.
//
// Copies are handles to the same answer (lambdas may capture one). A default
// constructed AnswerOnce is empty: it is not open and answers nobody. An
// answer lives on one thread, the one that made it; a delivery on a later turn
// runs on the receiver's thread, or the application's without a receiver.
//
// A QObject whose result is a signal holds one as a member, emits the signal
// only from the answer's function and declares the signal with QPrivateSignal,
// so that a subclass can only end through the class's own finish.

// What every answer shares, whatever it carries. Use AnswerOnce.
class AnswerGate : public std::enable_shared_from_this<AnswerGate>
{
public:
    AnswerGate(const char* name, QObject* receiver);
    virtual ~AnswerGate();

    AnswerGate(const AnswerGate&) = delete;
    AnswerGate& operator=(const AnswerGate&) = delete;

    bool isOpen() const { return m_open; }
    const QByteArray& name() const { return m_name; }

    // Answers that are open in the process: zero means nothing accepted can be
    // answered any more (a test's marker that a run went quiet). The count is
    // kept in the platform library (tuning/openanswers.h), where a host reads it.
    static int openCount();

protected:
    // Ends the answer; false, with a warning, when it had ended already.
    bool close();
    // Ends the answer without answering; false when it had ended already.
    bool closeQuietly();
    // Runs `delivery` now, or on a later turn when `later` or inside a start
    // scope; drops it when the receiver has gone or the application closes
    // down. The end follows either way.
    void dispatch(std::function<void()> delivery, bool later);
    void runEnd();
    static std::function<void()> deleteLaterFunction(QObject* owner);

private:
    friend class AnswerStartScope;
    template <typename...> friend class AnswerOnce;

    void deliverNow(const std::function<void()>& delivery);

    QByteArray m_name;
    QPointer<QObject> m_receiver;
    bool m_guarded = false;
    bool m_open = true;
    bool m_endRun = false;
    int m_startDepth = 0;
    std::function<void()> m_endHandler;
};

// While it lives, answers of its request are delivered on a later turn.
class AnswerStartScope
{
public:
    explicit AnswerStartScope(std::shared_ptr<AnswerGate> gate);
    ~AnswerStartScope();

    AnswerStartScope(AnswerStartScope&& other) noexcept = default;
    AnswerStartScope(const AnswerStartScope&) = delete;
    AnswerStartScope& operator=(const AnswerStartScope&) = delete;
    AnswerStartScope& operator=(AnswerStartScope&&) = delete;

private:
    std::shared_ptr<AnswerGate> m_gate;
};

template <typename... Args> class AnswerOnce
{
public:
    using Function = std::function<void(Args...)>;

    AnswerOnce() = default;
    // `name` is the qualified name of the request in log lines ("KWorkflowEngine::finish").
    // With a `receiver` the answer is dropped once the receiver has gone.
    AnswerOnce(const char* name, Function function, QObject* receiver = nullptr)
        : m_state(std::make_shared<State>(name, std::move(function), receiver))
    {}

    bool isValid() const { return m_state != nullptr; }
    bool isOpen() const { return m_state && m_state->isOpen(); }

    // Gives the answer: now, or on a later turn inside a start scope. False
    // when the answer had ended already (then logged) or is empty.
    bool finish(Args... args) const { return give(false, std::forward<Args>(args)...); }
    // Gives the answer on a later turn of the event loop.
    bool finishLater(Args... args) const { return give(true, std::forward<Args>(args)...); }
    // Ends the answer without giving it; false when it had ended already.
    bool cancel() const
    {
        const std::shared_ptr<State> state = m_state;
        if (!state || !state->closeQuietly())
            return false;
        state->function = nullptr;
        state->runEnd();
        return true;
    }

    // Answers given while the scope lives (the starting call) come on a later turn.
    AnswerStartScope startScope() const { return AnswerStartScope(m_state); }

    // Runs once when the answer has ended (replaces an earlier handler).
    void onEnd(std::function<void()> handler) const
    {
        if (m_state)
            m_state->m_endHandler = std::move(handler);
    }
    // Deletes `owner` (later) when the answer has ended; nothing while the
    // application closes down.
    void deleteWhenEnded(QObject* owner) const { onEnd(AnswerGate::deleteLaterFunction(owner)); }

private:
    struct State : AnswerGate
    {
        State(const char* name, Function f, QObject* receiver)
            : AnswerGate(name, receiver)
            , function(std::move(f))
        {}
        Function function;
    };

    bool give(bool later, Args... args) const
    {
        // Held here: the answer's function may end whoever holds this handle.
        const std::shared_ptr<State> state = m_state;
        if (!state || !state->close())
            return false;
        Function function = std::move(state->function);
        state->function = nullptr;
        state->dispatch(
            [function = std::move(function),
             values = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
                if (function)
                    std::apply(function, std::move(values));
            },
            later);
        return true;
    }

    std::shared_ptr<State> m_state;
};
