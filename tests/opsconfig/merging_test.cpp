// Identical requests in flight share one POST; different ones never share answers.

#include "opsconfigtest.h"

#include "support/eventloop.h"

#include "qlx/kpluginssettings.h"
#include "qlx/qlxclock.h"
#include "testing/accounttesting.h"

#include <QEventLoop>
#include <QJsonArray>

using namespace testsupport;

namespace {

const QString kCode = QStringLiteral("AMBM01");

class RequestMerging : public OpsConfigTest
{
protected:
    void SetUp() override
    {
        // The base class creates the fixture folder that writeItem writes into, so it has to run
        // first.
        OpsConfigTest::SetUp();
        writeItem(kCode);
    }

    // A request that skips the cache, so only merging can save the POST.
    NorVaneRequestInfo fresh(AnswerRecorder& recorder) const
    {
        NorVaneRequestInfo info = recorder.request(kCode);
        info.noCache = true;
        // Without a retry a failure is answered at once and adds no second POST, which keeps the
        // postCount checks exact. needRetry also takes part in the comparison of requests, so two
        // requests meant to merge need the same value.
        info.needRetry = false;
        return info;
    }
};

TEST_F(RequestMerging, IdenticalConcurrentRequestsShareOnePost)
{
    constexpr int kRequests = 5;
    // The delay keeps the first POST unanswered while the loop sends the other four; with an
    // instant reply a later request could miss it and be sent itself.
    m_server.setFault(kCode, KNorvaneDevFault::delayed(100));
    std::vector<std::unique_ptr<AnswerRecorder>> recorders;
    QList<int> order;
    for (int i = 0; i < kRequests; ++i) {
        recorders.push_back(std::make_unique<AnswerRecorder>());
        NorVaneRequestInfo info = fresh(*recorders.back());
        // The recorder's own callback is copied before info.callback is replaced, so the wrapper
        // can note the position and still record the answer. i is captured by value, or the
        // callbacks would read a loop variable that is gone.
        auto record = info.callback;
        info.callback = [record, &order, i](NorVaneStatus status, const QList<QJsonObject>& objects) {
            order.append(i);
            record(status, objects);
        };
        ASSERT_TRUE(send(info));
    }
    ASSERT_TRUE(waitUntil([&] { return order.size() == kRequests; }));
    drainPostedEvents();

    EXPECT_EQ(m_server.postCount(), 1);
    // Request 0 is the one that was filed and is answered first; the waiters 1 to 4 follow in the
    // order they were merged.
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    for (const auto& recorder : recorders) {
        ASSERT_EQ(recorder->answers.size(), 1);
        EXPECT_EQ(recorder->answers.first().status, NorVaneStatus::Success);
        EXPECT_EQ(recorder->answers.first().objects, recorders.front()->answers.first().objects);
        EXPECT_EQ(recorder->answers.first().objects.size(), 1);
    }
    // The filed request writes no hitpending event, its waiters write one each: five requests give
    // four. The same count holds for pendingsucc, written when a waiter is answered.
    const auto pending = m_events.named(QStringLiteral("norvane_request_pending"));
    EXPECT_EQ(eventsWith(pending, QStringLiteral("norvane_request_pending"), QStringLiteral("type"),
                         QStringLiteral("hitpending"))
                  .size(),
              kRequests - 1);
    const auto answered = eventsWith(pending, QStringLiteral("norvane_request_pending"),
                                     QStringLiteral("type"), QStringLiteral("pendingsucc"));
    ASSERT_EQ(answered.size(), kRequests - 1);
    for (const CapturedEvent& event : answered) {
        EXPECT_EQ(fieldValue(event, QStringLiteral("respcode")), QStringLiteral("0"));
        EXPECT_EQ(fieldValue(event, QStringLiteral("code")), kCode);
        EXPECT_FALSE(fieldValue(event, QStringLiteral("requst_elapse")).isEmpty());
    }
}

// The merging table comes before the settings: an identical request waits for the one in flight even
// when an answer was stored meanwhile (by another process), and gets what the one in flight gets.
TEST_F(RequestMerging, IdenticalRequestWaitsForTheOneInFlightBeforeTheSettingsAreRead)
{
    // A hung reply stays with the server until releaseHung, so the first request is in flight for
    // as long as the steps below take, with no race against a delay.
    m_server.setFault(kCode, KNorvaneDevFault::hung());
    AnswerRecorder first;
    AnswerRecorder second;
    NorVaneRequestInfo info = first.request(kCode);
    info.needRetry = false;
    ASSERT_TRUE(m_client->getConfigAsync(info));
    ASSERT_TRUE(waitUntil([this] { return m_server.hungCount() == 1; }));

    NorvaneCacheRecord stored;
    stored.data = QJsonObject{{QStringLiteral("values"),
                               QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("stored")}}}}};
    // The record is made to look usable: it expires 600 seconds from now and belongs to u1, the
    // signed-in user. Were it stale or another user's, the second request could pass over it and
    // the test would prove nothing about the order.
    stored.expiry = qlx::currentDateTime().addSecs(600).toUTC();
    stored.user = QStringLiteral("u1");
    {
        qlx::KPluginsSettings settings;
        settings.beginGroup(KNorvaneConfig::settingsGroup(kCode));
        ASSERT_TRUE(m_client->writeRecord(stored, settings));
    }
    // noCache is left alone here, so the stored record is a possible answer. needRetry is false as
    // in the first request, because a difference there would keep the two from merging.
    NorVaneRequestInfo same = second.request(kCode);
    same.needRetry = false;
    ASSERT_TRUE(m_client->getConfigAsync(same));
    // The hitpending event shows that the second request has joined the first. Draining afterwards
    // gives an answer posted from the settings the chance to arrive before the check that there is
    // none.
    ASSERT_TRUE(waitUntil([this] {
        return !eventsWith(m_events.events(), QStringLiteral("norvane_request_pending"),
                           QStringLiteral("type"), QStringLiteral("hitpending"))
                    .isEmpty();
    }));
    drainPostedEvents();
    EXPECT_TRUE(second.answers.isEmpty()) << "answered from the settings instead of waiting";

    m_server.clearFault(kCode);
    m_server.releaseHung();
    ASSERT_TRUE(waitForAnswers(second, 1));
    // No wait is needed for first: a caller is answered before its waiters, so once second has its
    // answer, first has one too.
    ASSERT_EQ(first.answers.size(), 1);
    // The two answers are compared with each other and not with a fixed status, since the rule
    // under test is that both get the same.
    EXPECT_EQ(first.answers.first().status, second.answers.first().status);
    EXPECT_EQ(second.answers.first().objects, first.answers.first().objects);
}

// A line is dear at a hit's cost: a request answered from the cache writes one, and so does one that
// waits for another or goes to the service.
TEST_F(RequestMerging, EveryRequestWritesOneLine)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(100));
    AnswerRecorder first;
    AnswerRecorder second;
    AnswerRecorder third;
    NorVaneRequestInfo info = first.request(kCode);
    info.source = QStringLiteral("page");
    ASSERT_TRUE(m_client->getConfigAsync(info));
    info = second.request(kCode);
    info.source = QStringLiteral("page");
    ASSERT_TRUE(m_client->getConfigAsync(info));
    // When the waiter has its answer, the filed request is done and its answer is in the cache,
    // where the third request finds it. The single POST checked below confirms both the merge and
    // the cache hit.
    ASSERT_TRUE(waitForAnswers(second, 1));
    info = third.request(kCode);
    info.source = QStringLiteral("page");
    ASSERT_TRUE(send(info));
    ASSERT_TRUE(waitForAnswers(third, 1));
    ASSERT_EQ(m_server.postCount(), 1);

    // logMessages cuts off the bracketed name and one space, so the leading space in the first two
    // texts is part of the message. The filed request and its waiter write the same text; the
    // cache hit has its own.
    EXPECT_EQ(logMessages(QStringLiteral("KNorvaneConfig::_innerGetConfig")),
              (QStringList{QStringLiteral(" code: AMBM01, where: page"),
                           QStringLiteral(" code: AMBM01, where: page"),
                           QStringLiteral("from cache code: AMBM01, where: page")}));
}

TEST_F(RequestMerging, SourceAndCacheChoiceDoNotPreventMerging)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(100));
    AnswerRecorder a;
    AnswerRecorder b;
    AnswerRecorder c;
    NorVaneRequestInfo first = fresh(a);
    first.source = QStringLiteral("one");
    NorVaneRequestInfo second = fresh(b);
    second.source = QStringLiteral("two");
    NorVaneRequestInfo third = fresh(c);
    // This request would accept a cached answer while the other two refuse one. Together with the
    // different sources it shows that neither field counts when requests are compared.
    third.noCache = false;
    ASSERT_TRUE(send(first));
    ASSERT_TRUE(send(second));
    ASSERT_TRUE(send(third));
    ASSERT_TRUE(waitForAnswers(c, 1));
    ASSERT_TRUE(waitForAnswers(b, 1));
    ASSERT_TRUE(waitForAnswers(a, 1));
    EXPECT_EQ(m_server.postCount(), 1);
}

// Another user's identical request is another request: it is sent on its own
// and answered with its own reply, never with the first user's.
TEST_F(RequestMerging, AnotherUsersIdenticalRequestIsSentOnItsOwn)
{
    // withTimes(-1) keeps the fault in force beyond one request, so the second user's POST is
    // delayed as well and the two are in flight together.
    m_server.setFault(kCode, KNorvaneDevFault::delayed(300).withTimes(-1));
    AnswerRecorder first, second;
    ASSERT_TRUE(send(fresh(first)));
    // The user may change once the server has the first POST; changing earlier could send that
    // request under u2.
    ASSERT_TRUE(waitForPosts(1));
    platform::testing::setSignedInUser(QStringLiteral("u2"));
    ASSERT_TRUE(send(fresh(second)));
    ASSERT_TRUE(waitForAnswers(first, 1));
    ASSERT_TRUE(waitForAnswers(second, 1));
    drainPostedEvents();

    EXPECT_EQ(m_server.postCount(), 2);
    EXPECT_TRUE(eventsWith(m_events.named(QStringLiteral("norvane_request_pending")),
                           QStringLiteral("norvane_request_pending"), QStringLiteral("type"),
                           QStringLiteral("hitpending"))
                    .isEmpty());
    // The reply to u1's request comes in while u2 is signed in, so its data is withheld. The
    // second request was sent and answered under u2 and succeeds.
    EXPECT_EQ(first.answers.first().status, NorVaneStatus::DataInvalidate) << "u1's answer, read by u2";
    EXPECT_EQ(second.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(second.answers.first().objects.size(), 1);
}

// A request that differs from the one in flight is sent on its own. Its answer
// must reach only its own caller, never the requests waiting on the other one.
struct DifferenceCase
{
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores.
    const char* name;
    // Applied to a request otherwise identical to A. It has to alter a field that the merging
    // compares, or B would join A and no second POST would go out.
    std::function<void(NorVaneRequestInfo&)> change;
};

// GoogleTest finds this overload through the argument's namespace and shows the case's name;
// without it a failure would print the struct as raw bytes.
void PrintTo(const DifferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class DifferentRequests : public RequestMerging, public ::testing::WithParamInterface<DifferenceCase>
{
protected:
    // Sends the filed request A, waits until the server has it, then sends W
    // (identical to A) and B (different).
    void sendThree(AnswerRecorder& a, AnswerRecorder& w, AnswerRecorder& b)
    {
        ASSERT_TRUE(send(fresh(a)));
        // A has to reach the server before B leaves, because a fault set without withTimes is
        // spent on one request and is meant for A.
        ASSERT_TRUE(waitForPosts(1));
        ASSERT_TRUE(send(fresh(w)));
        NorVaneRequestInfo other = fresh(b);
        GetParam().change(other);
        ASSERT_TRUE(send(other));
    }
};

TEST_P(DifferentRequests, FastSuccessOfTheOtherDoesNotAnswerTheWaiters)
{
    // A takes the 500 after 400 ms, while B finds the fault spent and gets the fixture at once.
    // B's success therefore arrives while W still waits on A, the moment at which a mix-up would
    // show.
    m_server.setFault(kCode, KNorvaneDevFault::httpStatus(500).withDelay(400));
    AnswerRecorder a, w, b;
    sendThree(a, w, b);
    ASSERT_TRUE(waitForAnswers(b, 1));
    EXPECT_EQ(b.answers.first().status, NorVaneStatus::Success);
    ASSERT_TRUE(waitForAnswers(a, 1));
    ASSERT_TRUE(waitForAnswers(w, 1));
    drainPostedEvents();
    EXPECT_EQ(a.answers.first().status, NorVaneStatus::NetworkError);
    ASSERT_EQ(w.answers.size(), 1);
    EXPECT_EQ(w.answers.first().status, NorVaneStatus::NetworkError)
        << "the waiter got the other request's answer";
    // The two POSTs are A's and B's; W sends none.
    EXPECT_EQ(m_server.postCount(), 2);
}

TEST_P(DifferentRequests, FastFailureOfTheOtherDoesNotAnswerTheWaiters)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(800));
    AnswerRecorder a, w, b;
    ASSERT_TRUE(send(fresh(a)));
    ASSERT_TRUE(waitForPosts(1));
    // A is already being served with its 800 ms delay, so the new fault does not touch it and it
    // still succeeds. withTimes(-1) is needed for the need_retry case, where B's retry must fail
    // too.
    m_server.setFault(kCode, KNorvaneDevFault::httpStatus(500).withTimes(-1));
    ASSERT_TRUE(send(fresh(w)));
    NorVaneRequestInfo other = fresh(b);
    GetParam().change(other);
    ASSERT_TRUE(send(other));

    ASSERT_TRUE(waitForAnswers(b, 1));
    EXPECT_EQ(b.answers.first().status, NorVaneStatus::NetworkError);
    // An answer wrongly given to W would be a posted event, so the queue is emptied before
    // looking.
    drainPostedEvents();
    EXPECT_TRUE(w.answers.isEmpty()) << "the waiter got the other request's failure";
    ASSERT_TRUE(waitForAnswers(w, 1));
    ASSERT_TRUE(waitForAnswers(a, 1));
    EXPECT_EQ(a.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(w.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(w.answers.first().objects, a.answers.first().objects);
}

// One field is changed per case, so a failing name points at the field left out of the comparison.
// The base request has needRetry false, which makes true a difference.
INSTANTIATE_TEST_SUITE_P(
    Fields, DifferentRequests,
    ::testing::Values(DifferenceCase{"filter",
                                     [](NorVaneRequestInfo& r) {
                                         r.filter = {{QStringLiteral("lvl"), 2}};
                                     }},
                      DifferenceCase{"extra",
                                     [](NorVaneRequestInfo& r) {
                                         r.extra = {{QStringLiteral("pay_source"), 7}};
                                     }},
                      DifferenceCase{"timeout", [](NorVaneRequestInfo& r) { r.timeout = 5000; }},
                      DifferenceCase{"need_retry", [](NorVaneRequestInfo& r) { r.needRetry = true; }}),
    [](const ::testing::TestParamInfo<DifferenceCase>& info) { return std::string(info.param.name); });

// Callers may run a nested event loop inside their callback (a modal dialog).
// Requests made meanwhile must still get exactly one answer each.
TEST_F(RequestMerging, NestedLoopInAWaitersCallbackStrandsNoNewRequest)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(100));
    AnswerRecorder first, second, late, lateWaiter, last;
    NorVaneRequestInfo nesting = fresh(second);
    auto record = nesting.callback;
    nesting.callback = [&, record](NorVaneStatus status, const QList<QJsonObject>& objects) {
        record(status, objects);
        // A new identical request and one merged into it, then a nested loop that
        // ends once the new request is on its way (before its answer).
        m_server.setFault(kCode, KNorvaneDevFault::delayed(200));
        // The entry of the finished request is already gone, so late is filed anew with its own
        // POST and lateWaiter joins it, not the group still being answered.
        send(fresh(late));
        send(fresh(lateWaiter));
        QEventLoop modal;
        // The nested loop ends when late's POST arrives, and the 200 ms delay puts the reply after
        // that. So late and lateWaiter must be answered from the outer loop, once this callback
        // has returned.
        QObject::connect(&m_server, &KNorvaneDevServer::requestReceived, &modal, &QEventLoop::quit);
        modal.exec();
    };
    ASSERT_TRUE(send(fresh(first)));
    ASSERT_TRUE(send(nesting));
    ASSERT_TRUE(send(fresh(last)));

    for (AnswerRecorder* r : {&first, &second, &last, &late, &lateWaiter})
        ASSERT_TRUE(waitForAnswers(*r, 1));
    drainPostedEvents();
    for (AnswerRecorder* r : {&first, &second, &last, &late, &lateWaiter}) {
        ASSERT_EQ(r->answers.size(), 1);
        EXPECT_EQ(r->answers.first().status, NorVaneStatus::Success);
    }
    // One POST serves first, second and last, the other late and lateWaiter.
    EXPECT_EQ(m_server.postCount(), 2);
}

TEST_F(RequestMerging, NestedLoopInTheFirstCallbackDoesNotHoldNewOrMergedRequests)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(100));
    AnswerRecorder first, waiter, inside;
    NorVaneRequestInfo nesting = fresh(first);
    auto record = nesting.callback;
    bool waiterAnsweredInside = false;
    nesting.callback = [&, record](NorVaneStatus status, const QList<QJsonObject>& objects) {
        record(status, objects);
        // Waits inside the callback for a new identical request's answer.
        send(fresh(inside));
        // Runs events inside first's callback until the new request is answered. This hangs up to
        // the 5000 ms limit if a new request had to wait for the callback to return.
        waitUntil([&] { return !inside.answers.isEmpty(); }, 5000);
        waiterAnsweredInside = !waiter.answers.isEmpty();
    };
    ASSERT_TRUE(send(nesting));
    ASSERT_TRUE(send(fresh(waiter)));
    ASSERT_TRUE(waitForAnswers(first, 1));
    ASSERT_TRUE(waitForAnswers(inside, 1));
    ASSERT_TRUE(waitForAnswers(waiter, 1));
    // The waiter's answer is posted before the caller's callback runs, so the nested loop delivers
    // it. Posted afterwards, it would be held back for as long as the callback keeps its loop
    // open.
    EXPECT_TRUE(waiterAnsweredInside);
    EXPECT_EQ(inside.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(m_server.postCount(), 2);
}

} // namespace
