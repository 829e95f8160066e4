/*
 * Checks where a bound callback sends its values: to a member of a QObject, through a dispatcher,
 * to a plain function, or nowhere. The fakes append to one shared QStringList, so the order of its
 * entries shows who ran and when. The dispatcher holds its tasks until the test runs them, which
 * leaves a gap in which the receiver can be destroyed. A last test passes three values of
 * different types to a lambda.
 */
#include "ambrel/bindobjectcallback.h"

#include "support/ambreltest.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

class Receiver : public QObject
{
public:
    QStringList* calls = nullptr;
    void onResult(int value) { calls->append(QStringLiteral("member %1").arg(value)); }
};

// Records the task and runs it when the test says so, as a host's dispatcher would.
class HeldDispatcher : public corvalt::BindObjectDispatcher<int>
{
public:
    explicit HeldDispatcher(QStringList* calls)
        : m_calls(calls)
    {}
    // Logs at once but only stores the task. The lambda copies task and value, so both outlive
    // this call.
    void dispatch(Task task, int value) override
    {
        m_calls->append(QStringLiteral("dispatch %1").arg(value));
        held.push_back([task, value] { task(value); });
    }
    std::vector<std::function<void()>> held;

private:
    QStringList* m_calls;
};

// One row of the routing table: which targets exist, and the log that a call with 7 must leave.
struct CallCase
{
    const char* name;
    bool receiverAlive;
    bool memberBound;
    bool dispatcher;
    bool plainFunction;
    QStringList expected; // in order, after the held tasks ran
};

TEST(BindObjectCallback, CallReachesMemberDispatcherOrPlainFunctionAsTheReceiverAllows)
{
    const CallCase cases[] = {
        {"member only", true, true, false, false, {"member 7"}},
        {"member and function, no dispatcher", true, true, false, true, {"member 7"}},
        {"dispatcher then function", true, true, true, true, {"dispatch 7", "function 7", "member 7"}},
        {"dispatcher without function", true, true, true, false, {"dispatch 7", "member 7"}},
        {"receiver gone, function", false, true, true, true, {"function 7"}},
        {"receiver gone, nothing else", false, true, false, false, {}},
        {"no member, function", true, false, true, true, {"function 7"}},
        {"no member, nothing", true, false, false, false, {}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        auto receiver = std::make_unique<Receiver>();
        receiver->calls = &calls;
        // Shared with the callback, so the test can still reach the held tasks after the call.
        auto dispatcher = c.dispatcher ? std::make_shared<HeldDispatcher>(&calls) : nullptr;
        std::function<void(int)> function;
        if (c.plainFunction)
            function = [&calls](int value) { calls.append(QStringLiteral("function %1").arg(value)); };
        corvalt::BindObjectCallback<int> callback =
            c.memberBound
                ? corvalt::BindObjectCallback<int>(receiver.get(), &Receiver::onResult, dispatcher, function)
                : corvalt::BindObjectCallback<int>(receiver.get(), std::function<void(int)>(), dispatcher,
                                                   function);
        if (!c.receiverAlive)
            receiver.reset();

        // The call goes through a copy made after the receiver may have gone, so a copy must carry
        // over all targets and also notice a dead receiver.
        corvalt::BindObjectCallback<int> copy = callback;
        copy(7);
        // Runs the member calls that were put off. This is why "member 7" comes after "function 7"
        // in the row with both: dispatch logs, the function runs, then the held task reaches the
        // member.
        if (dispatcher) {
            for (auto& task : dispatcher->held)
                task();
        }
        EXPECT_EQ(calls, c.expected);
    }
}

TEST(BindObjectCallback, DispatchedTaskIsDroppedWhenTheReceiverDiesBeforeItRuns)
{
    QStringList calls;
    auto receiver = std::make_unique<Receiver>();
    receiver->calls = &calls;
    auto dispatcher = std::make_shared<HeldDispatcher>(&calls);
    corvalt::BindObjectCallback<int> callback(receiver.get(), &Receiver::onResult, dispatcher);

    callback(3);
    receiver.reset();
    for (auto& task : dispatcher->held)
        task();
    // The dispatcher was asked while the receiver lived, hence its entry; the held task then ran
    // without a "member 3".
    EXPECT_EQ(calls, QStringList{QStringLiteral("dispatch 3")});
}

TEST(BindObjectCallback, CarriesSeveralValues)
{
    QString seen;
    corvalt::BindObjectCallback<int, const QString&, bool> callback(
        [&seen](int status, const QString& origin, bool flag) {
            seen = QStringLiteral("%1 %2 %3").arg(status).arg(origin).arg(flag);
        });
    callback(0, QStringLiteral("db_cache"), true);
    EXPECT_EQ(seen, QStringLiteral("0 db_cache 1"));
}

} // namespace
