// A filed request that fails and is retried still answers the requests merged
// into it: when a retry is answered from the cache, when they merged during the
// retry delay, and only with data of their own user.

#include "opsconfigtest.h"

#include "opsconfig/knorvanereplyhanlder.h"
#include "support/eventloop.h"

#include "testing/accounttesting.h"
#include "tuning/moduleknobs.h"

using namespace testsupport;

namespace {

const QString kCode = QStringLiteral("AMBW01");
// Long enough to do a whole other exchange with the server before the retry.
constexpr int kRetryDelayMs = 400;

class RetryWaiters : public OpsConfigTest
{
protected:
    void SetUp() override
    {
        OpsConfigTest::SetUp();
        writeItem(kCode);
        // Set after the base class, whose SetUp would otherwise put its 40 ms back. In 40 ms a
        // test could hardly send and check other requests before the retry runs.
        platform::tuning::norvaneRetryDelayMs().set(kRetryDelayMs);
    }

    // The first attempt of `info` failed with 500 and its retry is waiting.
    void sendAndFailOnce(const NorVaneRequestInfo& info)
    {
        // The fault is spent on this first attempt, so the retry and requests sent meanwhile get
        // the fixture.
        m_server.setFault(kCode, KNorvaneDevFault::httpStatus(500));
        ASSERT_TRUE(send(info));
        // The second errorProcess line is taken as the sign that the retry is planned. From then
        // on the test has about 400 ms to act before it runs.
        ASSERT_TRUE(waitUntil([this] {
            return logMessages(QStringLiteral("KNorvaneReplyHanlder::errorProcess")).size() == 2;
        })) << "no retry planned";
    }

    // The events written when waiters are answered, as opposed to hitpending, which is written
    // when they join.
    QList<CapturedEvent> pendingResults() const
    {
        return eventsWith(m_events.named(QStringLiteral("norvane_request_pending")),
                          QStringLiteral("norvane_request_pending"), QStringLiteral("type"),
                          QStringLiteral("pendingsucc"));
    }
};

TEST_F(RetryWaiters, RetryAnsweredFromTheCacheAnswersItsWaiters)
{
    AnswerRecorder filed, waiter, other, later;
    // noCache stays unset on filed and waiter, since the retry must be allowed to look in the
    // cache.
    sendAndFailOnce(filed.request(kCode));
    ASSERT_TRUE(send(waiter.request(kCode)));
    // A different request (not merged) fills the cache before the retry runs.
    NorVaneRequestInfo different = other.request(kCode);
    // The other timeout keeps this request from merging into the waiting one, and noCache sends it
    // to the server. Its answer is stored all the same, because noCache affects reading the cache,
    // not filling it.
    different.timeout = 5000;
    different.noCache = true;
    ASSERT_TRUE(send(different));
    ASSERT_TRUE(waitForAnswers(other, 1));
    ASSERT_EQ(m_server.postCount(), 2);
    // Tells a run too slow for the 400 ms delay from a real failure: an answer here would mean
    // that the retry came first.
    ASSERT_TRUE(filed.answers.isEmpty()) << "the retry ran before the cache was filled";

    ASSERT_TRUE(waitForAnswers(filed, 1));
    ASSERT_TRUE(waitForAnswers(waiter, 1));
    EXPECT_EQ(filed.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(waiter.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(waiter.answers.first().objects, other.answers.first().objects);
    EXPECT_EQ(m_server.postCount(), 2) << "the retry was answered from the cache";

    // Nothing is left filed: an identical request that skips the cache is sent.
    NorVaneRequestInfo fresh = later.request(kCode);
    // Had the entry survived, this request would join it and wait for an answer that never comes.
    // The third POST shows that it was filed anew.
    fresh.noCache = true;
    ASSERT_TRUE(send(fresh));
    ASSERT_TRUE(waitForAnswers(later, 1));
    EXPECT_EQ(later.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(m_server.postCount(), 3);
}

TEST_F(RetryWaiters, RequestMergedDuringTheRetryDelayIsAnsweredByTheRetry)
{
    AnswerRecorder filed, waiter;
    NorVaneRequestInfo first = filed.request(kCode);
    // With noCache on both requests the retry has to go to the server. The two POSTs counted below
    // are the failed attempt and its retry; the merged request adds none.
    first.noCache = true;
    sendAndFailOnce(first);
    NorVaneRequestInfo merged = waiter.request(kCode);
    merged.noCache = true;
    ASSERT_TRUE(send(merged));

    ASSERT_TRUE(waitForAnswers(filed, 1));
    ASSERT_TRUE(waitForAnswers(waiter, 1));
    EXPECT_EQ(filed.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(waiter.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(waiter.answers.first().objects, filed.answers.first().objects);
    EXPECT_EQ(m_server.postCount(), 2);
    ASSERT_EQ(pendingResults().size(), 1);
    EXPECT_EQ(fieldValue(pendingResults().first(), QStringLiteral("respcode")), QStringLiteral("0"));
}

TEST_F(RetryWaiters, WaiterOfAnotherUserThanTheAnsweringAttemptGetsNoData)
{
    AnswerRecorder filed, waiter;
    NorVaneRequestInfo first = filed.request(kCode);
    first.noCache = true;
    sendAndFailOnce(first);
    NorVaneRequestInfo merged = waiter.request(kCode);
    merged.noCache = true;
    ASSERT_TRUE(send(merged));
    // The waiter must have joined under u1 before the user changes. Otherwise it could count as
    // u2's own request and there would be no mismatch to test.
    ASSERT_TRUE(waitUntil([this] {
        return !m_events.named(QStringLiteral("norvane_request_pending")).isEmpty();
    })) << "not merged";
    // The retry is sent, and answered, for the user signed in by then.
    platform::testing::setSignedInUser(QStringLiteral("u2"));

    ASSERT_TRUE(waitForAnswers(filed, 1));
    ASSERT_TRUE(waitForAnswers(waiter, 1));
    // The retry is sent and answered under u2, so the caller gets its data. The waiter joined as
    // u1, differs from the answering user, and gets DataInvalidate with no objects.
    EXPECT_EQ(filed.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(waiter.answers.first().status, NorVaneStatus::DataInvalidate);
    EXPECT_TRUE(waiter.answers.first().objects.isEmpty()) << "u1's waiter got u2's configuration";
    ASSERT_EQ(pendingResults().size(), 1);
    EXPECT_EQ(fieldValue(pendingResults().first(), QStringLiteral("respcode")), QStringLiteral("0"))
        << "the event carries the answering request's status";
}

// What a merged request gets when its filed request ends, and the event that says so.
struct WaiterEndCase
{
    const char* name;
    // Runs before the first request is sent, so the fault set here meets the filed request.
    std::function<void(KNorvaneDevServer&)> arrange;
    // Runs once the server has the POST and before its delayed reply; empty when a case needs no
    // step there.
    std::function<void()> whileInFlight;
    NorVaneStatus waiterStatus;
    // The status as the event writes it, a decimal number in text: NetworkError appears as "254".
    QString eventStatus;
};

void PrintTo(const WaiterEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaiterEnd : public OpsConfigTest, public ::testing::WithParamInterface<WaiterEndCase>
{
};

TEST_P(WaiterEnd, WaiterGetsItsStatusAndOnePendingResultEvent)
{
    const WaiterEndCase& c = GetParam();
    writeItem(kCode);
    c.arrange(m_server);
    AnswerRecorder filed, waiter;
    NorVaneRequestInfo first = filed.request(kCode);
    first.noCache = true;
    // needRetry is false on both requests, so that they merge and the 500 of the Failed case ends
    // the request at once, with no retry turning it into a success.
    first.needRetry = false;
    ASSERT_TRUE(send(first));
    NorVaneRequestInfo merged = waiter.request(kCode);
    merged.noCache = true;
    merged.needRetry = false;
    ASSERT_TRUE(send(merged));
    // The request must have left under u1 before whileInFlight changes the user.
    ASSERT_TRUE(waitForPosts(1));
    // A nullptr in the case gives an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (c.whileInFlight)
        c.whileInFlight();
    ASSERT_TRUE(waitForAnswers(waiter, 1));
    ASSERT_TRUE(waitForAnswers(filed, 1));
    EXPECT_EQ(waiter.answers.first().status, c.waiterStatus);
    const QList<CapturedEvent> events = eventsWith(m_events.named(QStringLiteral("norvane_request_pending")),
                                                   QStringLiteral("norvane_request_pending"),
                                                   QStringLiteral("type"), QStringLiteral("pendingsucc"));
    // One waiter was merged, so exactly one event is due, whether the filed request succeeded or
    // failed.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(fieldValue(events.first(), QStringLiteral("respcode")), c.eventStatus);
    EXPECT_EQ(fieldValue(events.first(), QStringLiteral("code")), kCode);
}

// The 100 ms delays leave time to merge and to change the user before the reply. In the user
// change case the filed request itself ends with DataInvalidate, so the event says 253; in the
// retry test above the filed request succeeded under u2, and the event says 0 although the waiter
// got no data.
INSTANTIATE_TEST_SUITE_P(
    Ends, WaiterEnd,
    ::testing::Values(
        WaiterEndCase{"Answered",
                      [](KNorvaneDevServer& s) { s.setFault(kCode, KNorvaneDevFault::delayed(100)); },
                      nullptr, NorVaneStatus::Success, QStringLiteral("0")},
        WaiterEndCase{
            "Failed",
            [](KNorvaneDevServer& s) { s.setFault(kCode, KNorvaneDevFault::httpStatus(500).withDelay(100)); },
            nullptr, NorVaneStatus::NetworkError, QStringLiteral("254")},
        WaiterEndCase{"UserChangedBeforeTheReply",
                      [](KNorvaneDevServer& s) { s.setFault(kCode, KNorvaneDevFault::delayed(100)); },
                      [] { platform::testing::setSignedInUser(QStringLiteral("u2")); },
                      NorVaneStatus::DataInvalidate, QStringLiteral("253")}),
    [](const ::testing::TestParamInfo<WaiterEndCase>& info) { return std::string(info.param.name); });

} // namespace
