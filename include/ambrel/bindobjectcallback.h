#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace corvalt {

// Runs a callback's task where and when it chooses (another thread, a later
// turn of an event loop, ...). It gets the task and the values it is to be
// called with; a dispatcher that defers the task keeps its own copies of them.
template <typename... Args> class BindObjectDispatcher
{
public:
    using Task = std::function<void(Args...)>;

    virtual ~BindObjectDispatcher() = default;
    virtual void dispatch(Task task, Args... args) = 0;
};

// The callback through which a host receives a result: a receiver with a bound
// member, an optional dispatcher and an optional plain function. Called with a
// result:
// - receiver alive and a member bound, no dispatcher: the member is called, and
//   nothing else;
// - receiver alive and a member bound, with a dispatcher: the dispatcher gets a
//   task that calls the member, then the plain function (when set) is called;
// - receiver gone or no member: the plain function, when set, is called.
// Copies share nothing but the dispatcher.
template <typename... Args> class BindObjectCallback
{
public:
    using Function = std::function<void(Args...)>;
    using Dispatcher = BindObjectDispatcher<Args...>;

    BindObjectCallback() = default;

    // `member` of `receiver`, called only while the receiver lives.
    template <typename Receiver, typename = std::enable_if_t<std::is_base_of<QObject, Receiver>::value>>
    BindObjectCallback(Receiver* receiver, void (Receiver::*member)(Args...),
                       std::shared_ptr<Dispatcher> dispatcher = nullptr, Function function = nullptr)
        : m_receiver(receiver)
        , m_dispatcher(std::move(dispatcher))
        , m_function(std::move(function))
    {
        if (receiver && member)
            m_member = [receiver, member](Args... args) { (receiver->*member)(std::forward<Args>(args)...); };
    }

    // A callable that belongs to `receiver`: it is dropped once the receiver is gone.
    BindObjectCallback(QObject* receiver, Function member, std::shared_ptr<Dispatcher> dispatcher = nullptr,
                       Function function = nullptr)
        : m_receiver(receiver)
        , m_member(receiver ? std::move(member) : nullptr)
        , m_dispatcher(std::move(dispatcher))
        , m_function(std::move(function))
    {}

    // Only a plain function.
    explicit BindObjectCallback(Function function)
        : m_function(std::move(function))
    {}

    // Whether a call can reach anything at all now.
    bool isCallable() const { return (m_receiver && m_member) || m_function; }
    QObject* receiver() const { return m_receiver.data(); }

    void operator()(Args... args) const
    {
        if (m_receiver && m_member) {
            if (!m_dispatcher) {
                m_member(args...);
                return;
            }
            // The task checks the receiver again: it may run after the receiver is gone.
            QPointer<QObject> receiver = m_receiver;
            Function member = m_member;
            m_dispatcher->dispatch(
                [receiver, member](Args... values) {
                    if (receiver)
                        member(std::forward<Args>(values)...);
                },
                args...);
            if (m_function)
                m_function(args...);
            return;
        }
        if (m_function)
            m_function(args...);
    }

private:
    QPointer<QObject> m_receiver;
    Function m_member;
    std::shared_ptr<Dispatcher> m_dispatcher;
    Function m_function;
};

} // namespace corvalt
