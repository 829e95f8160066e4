// The bound-object callback: a receiver's member while the receiver lives,
// a dispatcher deciding where it runs, and the plain function beside or instead.

#include "ambrel/bindobjectcallback.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace {

// Writes each call down as text, so that one comparison checks the number of calls, their order
// and their arguments.
class Receiver : public QObject
{
public:
    void take(int status, const QString& origin)
    {
        calls << QStringLiteral("member %1 %2").arg(status).arg(origin);
    }
    QStringList calls;
};

using Callback = corvalt::BindObjectCallback<int, const QString&>;

// Keeps the tasks it is handed to run them later.
class LaterDispatcher : public Callback::Dispatcher
{
public:
    void dispatch(Task task, int status, const QString& origin) override
    {
        // The arguments are captured by value: origin is a reference, and the caller's string may
        // be gone when the task runs.
        tasks.push_back([task, status, origin] { task(status, origin); });
    }
    void runAll()
    {
        for (auto& task : tasks)
            task();
        tasks.clear();
    }
    std::vector<std::function<void()>> tasks;
};

// Each block binds a different mix of receiver, dispatcher and plain function. The list `plain` is
// shared by them, so blocks that fill it clear it at their end.
TEST(BindObjectCallback, CallsReachMemberDispatcherAndFunctionAsBound)
{
    QStringList plain;
    const Callback::Function function = [&plain](int status, const QString& origin) {
        plain << QStringLiteral("plain %1 %2").arg(status).arg(origin);
    };

    {
        SCOPED_TRACE("member only: called at once, the plain function not");
        Receiver receiver;
        // With a null dispatcher the member runs inside the call. The plain function is bound too,
        // but stays silent while the receiver lives.
        Callback callback(&receiver, &Receiver::take, nullptr, function);
        callback(1, QStringLiteral("a"));
        EXPECT_EQ(receiver.calls, QStringList({"member 1 a"}));
        EXPECT_TRUE(plain.isEmpty());
    }
    {
        SCOPED_TRACE("with a dispatcher: the member runs where it says, the plain function at once");
        Receiver receiver;
        auto dispatcher = std::make_shared<LaterDispatcher>();
        Callback callback(&receiver, &Receiver::take, dispatcher, function);
        callback(2, QStringLiteral("b"));
        // Nothing has reached the member yet, although the plain function has already run;
        // runAll() then delivers the stored call.
        EXPECT_TRUE(receiver.calls.isEmpty());
        EXPECT_EQ(plain, QStringList({"plain 2 b"}));
        dispatcher->runAll();
        EXPECT_EQ(receiver.calls, QStringList({"member 2 b"}));
        plain.clear();
    }
    {
        SCOPED_TRACE("receiver gone: only the plain function");
        auto receiver = std::make_unique<Receiver>();
        Callback callback(receiver.get(), &Receiver::take, nullptr, function);
        // The receiver dies before the call, so the plain function takes over instead of a member
        // call on a dead object.
        receiver.reset();
        callback(3, QStringLiteral("c"));
        EXPECT_EQ(plain, QStringList({"plain 3 c"}));
        plain.clear();
    }
    {
        SCOPED_TRACE("receiver gone before a dispatched task runs: the task does nothing");
        auto dispatcher = std::make_shared<LaterDispatcher>();
        // A plain QObject serves as receiver here, since it only marks a lifetime; the work is
        // done by the lambda.
        QObject context;
        bool ran = false;
        Callback callback(
            &context, [&ran](int, const QString&) { ran = true; }, dispatcher);
        callback(4, QStringLiteral("d"));
        {
            QObject* gone = new QObject;
            Callback late(
                gone, [&ran](int, const QString&) { ran = true; }, dispatcher);
            late(5, QStringLiteral("e"));
            // The task was queued while the receiver lived, so liveness has to be checked again
            // when it runs. The callback itself also leaves scope here, so the queued task cannot
            // depend on it.
            delete gone;
        }
        dispatcher->runAll();
        EXPECT_TRUE(ran); // the first, whose receiver lives
        EXPECT_EQ(dispatcher->tasks.size(), 0u);
    }
    {
        SCOPED_TRACE("nothing bound: nothing happens");
        // A default-built callback reports that it is not callable, and calling it anyway must
        // return quietly.
        Callback empty;
        EXPECT_FALSE(empty.isCallable());
        empty(6, QStringLiteral("f"));
    }
}

// A callable without a member pointer is still tied to its receiver: the count reaches 1 while the
// receiver lives and stays there afterwards.
TEST(BindObjectCallback, ReceiverlessCallableIsDroppedWithItsReceiver)
{
    int calls = 0;
    auto* receiver = new QObject;
    const Callback callback(receiver, [&calls](int, const QString&) { ++calls; });
    // The copy must follow the same receiver as the original; a copy that lost the link would
    // still count after the deletion.
    const Callback copy = callback;
    copy(0, QString());
    EXPECT_EQ(calls, 1);
    delete receiver;
    // Both objects are called after the deletion, as each has to notice the loss by itself.
    callback(0, QString());
    copy(0, QString());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(copy.isCallable());
}

} // namespace
