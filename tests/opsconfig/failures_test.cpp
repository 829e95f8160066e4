// Failed attempts: HTTP errors, retries and their delays, timeouts, refused and closed connections.

#include "opsconfigtest.h"

#include "opsconfig/knorvanefiledrequest.h"
#include "opsconfig/knorvanehttpclient.h"
#include "opsconfig/knorvanereplyhanlder.h"
#include "opsconfig/knorvanereplysolvix.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/refusingport.h"

#include "solvix/inetworkreply.h"
#include "testing/hosttesting.h"
#include "testing/solvixtesting.h"
#include "tuning/moduleknobs.h"

using namespace testsupport;

namespace {

// Every test here asks for this one code, and the server's faults are set by code, so a fault
// touches just the requests under test.
const QString kCode = QStringLiteral("AMBF01");

class RequestFailures : public OpsConfigTest
{
protected:
    void SetUp() override
    {
        // The item written after the base setup is what the server answers with when no fault
        // applies; the tests that expect Success with one object rest on it.
        OpsConfigTest::SetUp();
        writeItem(kCode);
    }

    // Retrying is spelled out by each caller, as it decides between one attempt and up to four. A
    // timeout of 0 gives the request no limit of its own and leaves it to the network default.
    NorVaneRequestInfo request(AnswerRecorder& recorder, bool needRetry, int timeout = 0)
    {
        NorVaneRequestInfo info = recorder.request(kCode);
        info.needRetry = needRetry;
        info.timeout = timeout;
        return info;
    }

    // Each failed attempt reports one event, so the size of this list counts failures and not
    // requests. Events add up over a whole test; a second request in the same test adds to those
    // of the first.
    QList<CapturedEvent> errorEvents() const
    {
        return m_events.named(QStringLiteral("norvane_request_error"));
    }

    // Takes the planned delays from the client's log, in the order they were planned, so a test
    // can check a delay of an hour without waiting for it. This ties the tests to the wording of
    // the log message: if it changes, the list comes back empty, and checks that expect no retry
    // would pass for the wrong reason.
    QStringList retryDelays() const
    {
        QStringList delays;
        for (const QString& message : logMessages(QStringLiteral("KNorvaneReplyHanlder::errorProcess"))) {
            // The same function also logs other lines, such as the one with the try count, which
            // are passed over. Split at spaces, "retry after 1000" has the delay in field 2,
            // counted from zero.
            if (message.startsWith(QLatin1String("retry after ")))
                delays << message.section(QLatin1Char(' '), 2, 2);
        }
        return delays;
    }
};

struct HttpErrorCase
{
    const char* name;
    int status;
    QByteArray header; // "Retry-After" value sent, empty for none
};

// GoogleTest finds this by the argument's type and prints the case's name in messages instead of
// the bytes of the struct.
void PrintTo(const HttpErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpErrors : public RequestFailures, public ::testing::WithParamInterface<HttpErrorCase>
{
protected:
    // Builds a new fault on each call, which fails a single request unless the test adds
    // withTimes(-1) to make every attempt fail.
    KNorvaneDevFault fault() const
    {
        KNorvaneDevFault f = KNorvaneDevFault::httpStatus(GetParam().status);
        if (!GetParam().header.isEmpty())
            f.withHeader("Retry-After", GetParam().header);
        return f;
    }
};

// The fault never runs out, so the client must stop by itself: one first attempt and three retries
// give 1 + 3 = 4 posts, four events and three planned delays, but a single answer. The try count
// starts at zero, which is why the fourth attempt logs 3.
TEST_P(HttpErrors, AreRetriedThreeTimesThenNetworkError)
{
    m_server.setFault(kCode, fault().withTimes(-1));
    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, true)));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::NetworkError);
    EXPECT_EQ(m_server.postCount(), 4);
    const auto errors = errorEvents();
    ASSERT_EQ(errors.size(), 4);
    for (const CapturedEvent& event : errors) {
        EXPECT_EQ(fieldValue(event, QStringLiteral("result")), QString::number(NetworkHttpError));
        EXPECT_EQ(fieldValue(event, QStringLiteral("respcode")), QString::number(GetParam().status));
        EXPECT_EQ(fieldValue(event, QStringLiteral("code")), kCode);
    }
    EXPECT_TRUE(logHasLine(QStringLiteral("[KNorvaneReplyHanlder::errorProcess] trycount 3 error %1 http %2 ")
                               .arg(NetworkHttpError)
                               .arg(GetParam().status)));
    // The last failure planned no retry: nothing more is sent or answered.
    EXPECT_EQ(retryDelays().size(), 3);
    drainPostedEvents();
    EXPECT_EQ(recorder.answers.size(), 1);
    EXPECT_EQ(m_server.postCount(), 4);
}

// The same lasting fault with retrying off: the first failure goes straight to the caller, with no
// delay planned, one post and one event.
TEST_P(HttpErrors, WithoutRetryTheFirstFailureIsTheAnswer)
{
    m_server.setFault(kCode, fault().withTimes(-1));
    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, false)));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::NetworkError);
    EXPECT_TRUE(retryDelays().isEmpty());
    // Runs what is still queued, so that a second answer or a further post would show in the
    // counts below.
    drainPostedEvents();
    EXPECT_EQ(recorder.answers.size(), 1);
    EXPECT_EQ(m_server.postCount(), 1);
    EXPECT_EQ(errorEvents().size(), 1);
}

// The fault is used up by the first post, so the second gets the normal answer. The caller sees
// only that one; the failure before it is not handed on.
TEST_P(HttpErrors, OneFailureThenTheRetryAnswers)
{
    m_server.setFault(kCode, fault());
    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, true)));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(recorder.answers.first().objects.size(), 1);
    EXPECT_EQ(m_server.postCount(), 2);
}

// With 429 the "0" asks for a retry at once; with 503 the same header has no effect and the
// default delay applies, as the RetryAfter cases below show.
INSTANTIATE_TEST_SUITE_P(Statuses, HttpErrors,
                         ::testing::Values(HttpErrorCase{"not_found", 404, {}},
                                           HttpErrorCase{"server_error", 500, {}},
                                           HttpErrorCase{"unavailable", 503, "0"},
                                           HttpErrorCase{"too_many_requests_retry_now", 429, "0"}),
                         [](const ::testing::TestParamInfo<HttpErrorCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores, and no two cases of a suite
                             // may share one.
                             return std::string(info.param.name);
                         });

struct RetryAfterCase
{
    const char* name;
    int status;
    // Left empty, no header is sent at all, which differs from a header whose value can't be used.
    QByteArray headerName;
    QByteArray value;
    int delayMs; // -1: the default delay
};

void PrintTo(const RetryAfterCase& c, std::ostream* os)
{
    *os << c.name;
}

class RetryAfter : public RequestFailures, public ::testing::WithParamInterface<RetryAfterCase>
{
};

// One failure with the given header, then a normal answer: the delay is read from the log, and the
// second post shows that the retry really followed it.
TEST_P(RetryAfter, DecidesTheRetryDelay)
{
    const RetryAfterCase& c = GetParam();
    KNorvaneDevFault fault = KNorvaneDevFault::httpStatus(c.status);
    if (!c.headerName.isEmpty())
        fault.withHeader(c.headerName, c.value);
    m_server.setFault(kCode, fault);

    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, true)));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(m_server.postCount(), 2);
    // The default here is the short delay the tests run with, not the 30 seconds checked further
    // down; otherwise each case with -1 would wait that long.
    const int expected = c.delayMs == -1 ? kShortRetryDelayMs : c.delayMs;
    // Comparing the whole list also checks that exactly one retry was planned.
    EXPECT_EQ(retryDelays(), QStringList{QString::number(expected)});
}

// The value counts as whole seconds, so "1" gives 1000 ms. The header's name matches in any case
// and blanks around the number are ignored. Text, a negative number, a fraction or a date falls
// back to the default delay, and so does any status other than 429 tried here.
INSTANTIATE_TEST_SUITE_P(
    Values, RetryAfter,
    ::testing::Values(RetryAfterCase{"zero_seconds", 429, "Retry-After", "0", 0},
                      RetryAfterCase{"one_second", 429, "Retry-After", "1", 1000},
                      RetryAfterCase{"lower_case_name", 429, "retry-after", " 0 ", 0},
                      RetryAfterCase{"upper_case_name", 429, "RETRY-AFTER", "0", 0},
                      RetryAfterCase{"not_a_number", 429, "Retry-After", "abc", -1},
                      RetryAfterCase{"negative", 429, "Retry-After", "-1", -1},
                      RetryAfterCase{"fraction", 429, "Retry-After", "1.5", -1},
                      RetryAfterCase{"http_date", 429, "Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT", -1},
                      RetryAfterCase{"missing", 429, {}, {}, -1},
                      RetryAfterCase{"only_honoured_with_429", 503, "Retry-After", "0", -1}),
    [](const ::testing::TestParamInfo<RetryAfterCase>& info) { return std::string(info.param.name); });

// 4294967296 is 2 to the power of 32, which becomes 0 when cut to 32 bits and would then mean a
// retry at once. The limit is 3600 seconds, or 3600000 ms.
TEST_F(RequestFailures, HugeRetryAfterIsCutToAnHourNotWrappedIntoAnImmediateRetry)
{
    m_server.setFault(kCode, KNorvaneDevFault::httpStatus(429).withHeader("Retry-After", "4294967296"));
    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, true)));
    // Waits for the log line and not for an answer, since none can come before the hour is over.
    ASSERT_TRUE(waitUntil([&] { return !retryDelays().isEmpty(); }));
    EXPECT_EQ(retryDelays(), QStringList{QStringLiteral("3600000")});
    drainPostedEvents();
    EXPECT_EQ(m_server.postCount(), 1);
    EXPECT_TRUE(recorder.answers.isEmpty());

    // The pending retry dies with the client, without a call.
    m_client.reset();
    drainPostedEvents();
    EXPECT_TRUE(recorder.answers.isEmpty());
}

// After a reset the built-in value applies, and a value set later is seen by the very next call,
// so the delay is looked up each time and not remembered.
TEST_F(RequestFailures, DefaultRetryDelayIsThirtySeconds)
{
    platform::tuning::norvaneRetryDelayMs().reset();
    EXPECT_EQ(KNorvaneReplyHanlder::retryDelayMs(), 30000);
    platform::tuning::norvaneRetryDelayMs().set(250);
    EXPECT_EQ(KNorvaneReplyHanlder::retryDelayMs(), 250);
}

// The reply is held for 5000 ms and the request gives up after 200, so the time limit always comes
// first. It is reported as a timeout with response code 0, because no HTTP status had arrived.
TEST_F(RequestFailures, ReplyHeldPastTheRequestTimeoutFailsAndIsRetried)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(5000));
    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, false, 200)));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::NetworkError);
    ASSERT_EQ(errorEvents().size(), 1);
    EXPECT_EQ(fieldValue(errorEvents().first(), QStringLiteral("result")),
              QString::number(NetworkTimeoutError));
    EXPECT_EQ(fieldValue(errorEvents().first(), QStringLiteral("respcode")), QStringLiteral("0"));

    // With retries the next attempt gets the normal answer.
    m_client = std::make_unique<KNorvaneConfig>();
    // The earlier fault was spent on the first request, so it is set again. It holds back one post
    // only; the retry is answered without delay, within its own 200 ms.
    m_server.setFault(kCode, KNorvaneDevFault::delayed(5000));
    AnswerRecorder retried;
    ASSERT_TRUE(send(request(retried, true, 200)));
    ASSERT_TRUE(waitForAnswers(retried, 1));
    EXPECT_EQ(retried.answers.first().status, NorVaneStatus::Success);
}

TEST_F(RequestFailures, ServerThatNeverAnswersEndsWithThePluginsDefaultTimeout)
{
    platform::testing::setNetworkDefaultTimeout(300);
    m_server.setFault(kCode, KNorvaneDevFault::hung().withTimes(-1));
    AnswerRecorder recorder;
    // With a timeout of 0 the request relies on the 300 ms default set above; without that, a
    // server that stays silent would leave it waiting.
    NorVaneRequestInfo info = request(recorder, false, 0);
    ASSERT_TRUE(send(info));
    ASSERT_TRUE(send(info)); // merged: must not hang either
    ASSERT_TRUE(waitForAnswers(recorder, 2));
    platform::testing::setNetworkDefaultTimeout(0);
    EXPECT_EQ(recorder.answers.at(0).status, NorVaneStatus::NetworkError);
    EXPECT_EQ(recorder.answers.at(1).status, NorVaneStatus::NetworkError);
    // The second request joined the first instead of being sent, so one post and one timeout
    // answer both.
    EXPECT_EQ(m_server.postCount(), 1);

    // Nothing is left in flight: the next identical request is sent and answered.
    m_server.clearFaults();
    // If the failed request were still on file as running, this one would be merged into it and
    // never be answered. The second post shows that it was sent anew.
    ASSERT_TRUE(send(info));
    ASSERT_TRUE(waitForAnswers(recorder, 3));
    EXPECT_EQ(recorder.answers.at(2).status, NorVaneStatus::Success);
    EXPECT_EQ(m_server.postCount(), 2);
}

TEST_F(RequestFailures, ClosedConnectionIsANetworkError)
{
    // Every time: the network layer may itself try a closed request once more.
    m_server.setFault(kCode, KNorvaneDevFault::closed().withTimes(-1));
    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, false)));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::NetworkError);
    // Posts are not counted here, as the network layer may repeat them unseen; the single event
    // shows that the client took it as one attempt.
    ASSERT_EQ(errorEvents().size(), 1);
    EXPECT_EQ(fieldValue(errorEvents().first(), QStringLiteral("result")),
              QString::number(NetworkTransportError));
}

TEST_F(RequestFailures, RefusedConnectionIsRetriedThenNetworkError)
{
    const testsupport::RefusingPort refusing;
    ASSERT_TRUE(refusing.isValid());
    // Sends the client's requests to a port that refuses them, so the test's own server is not
    // involved and attempts can be counted only by their events.
    platform::testing::setDomainUrl(QStringLiteral("norvane"), refusing.url());

    AnswerRecorder once;
    ASSERT_TRUE(send(request(once, false)));
    ASSERT_TRUE(waitForAnswers(once, 1));
    EXPECT_EQ(once.answers.first().status, NorVaneStatus::NetworkError);
    EXPECT_EQ(errorEvents().size(), 1);

    AnswerRecorder retried;
    ASSERT_TRUE(send(request(retried, true)));
    ASSERT_TRUE(waitForAnswers(retried, 1));
    EXPECT_EQ(retried.answers.first().status, NorVaneStatus::NetworkError);
    // Events of both requests add up: one from the request without retries and 1 + 3 = 4 from the
    // one with them.
    EXPECT_EQ(errorEvents().size(), 1 + 4);
    for (const CapturedEvent& event : errorEvents())
        EXPECT_EQ(fieldValue(event, QStringLiteral("result")), QString::number(NetworkTransportError));
}

// The receiver of the first request, the one actually sent, is destroyed while the reply is held
// back. Its callback must not run, yet the request merged into it must be answered and the answer
// kept for later callers.
TEST_F(RequestFailures, ReceiverGoneBeforeTheReplyGetsNoCallButTheAnswerIsKept)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(200));
    auto gone = std::make_unique<AnswerRecorder>();
    bool called = false;
    NorVaneRequestInfo first = gone->request(kCode);
    // The callback only sets a local flag, so a wrong call would be noticed without touching the
    // recorder that is gone by then.
    first.callback = [&called](NorVaneStatus, const QList<QJsonObject>&) { called = true; };
    AnswerRecorder waiter;
    ASSERT_TRUE(send(first));
    NorVaneRequestInfo merged = waiter.request(kCode);
    ASSERT_TRUE(send(merged));
    // The receiver may go only once the post has reached the server; earlier, the test would cover
    // a request not yet sent.
    ASSERT_TRUE(waitForPosts(1));
    gone.reset();

    ASSERT_TRUE(waitForAnswers(waiter, 1));
    EXPECT_EQ(waiter.answers.first().status, NorVaneStatus::Success);
    EXPECT_FALSE(called);

    // Answered with Success while the post count stays at 1, so it came from the cache.
    AnswerRecorder later;
    ASSERT_TRUE(send(later.request(kCode)));
    ASSERT_TRUE(waitForAnswers(later, 1));
    EXPECT_EQ(later.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(m_server.postCount(), 1) << "the answer of a vanished receiver was not cached";
}

// The plug-in may end an attempt without any reply object: a transport
// failure of that attempt, retried as any other.
struct MissingReplyCase
{
    const char* name;
    bool needRetry;
    NorVaneStatus status;
    // Counts only what reaches the server. The failing attempt is made by hand and never posted,
    // so a retry gives 1 and no retry gives 0.
    int posts;
};

void PrintTo(const MissingReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingReplyObject : public RequestFailures, public ::testing::WithParamInterface<MissingReplyCase>
{
};

TEST_P(MissingReplyObject, EndsTheAttemptAsATransportFailure)
{
    const MissingReplyCase& c = GetParam();
    AnswerRecorder recorder;
    const NorVaneRequestInfo info = request(recorder, c.needRetry);
    // Stands in for the sending step: a reply object tied to a handler and a filed request of the
    // real client, then told that its attempt ended with no reply. The QPointer turns null once
    // the object is deleted, which the last check uses.
    QPointer<KNorVaneReplySolvix> reply = new KNorVaneReplySolvix; // ends itself
    reply->setReplyHandler(std::make_shared<KNorvaneReplyHanlder>(
        info, m_client.get(), KNorvaneFiledRequest::create(info, m_client->pendingHandler())));
    reply->onReply(nullptr);

    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, c.status);
    // Only the attempt made by hand fails; the retry, where there is one, succeeds and adds no
    // event.
    ASSERT_EQ(errorEvents().size(), 1);
    EXPECT_EQ(fieldValue(errorEvents().first(), QStringLiteral("result")),
              QString::number(NetworkTransportError));
    EXPECT_EQ(fieldValue(errorEvents().first(), QStringLiteral("respcode")), QStringLiteral("0"));
    drainPostedEvents();
    EXPECT_EQ(recorder.answers.size(), 1);
    EXPECT_EQ(m_server.postCount(), c.posts);
    EXPECT_TRUE(reply.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Retries, MissingReplyObject,
    ::testing::Values(MissingReplyCase{"Retried", true, NorVaneStatus::Success, 1},
                      MissingReplyCase{"NotRetried", false, NorVaneStatus::NetworkError, 0}),
    [](const ::testing::TestParamInfo<MissingReplyCase>& info) { return std::string(info.param.name); });

TEST_F(RequestFailures, RequestsAfterTheSenderWentAreAnsweredAsFailures)
{
    AnswerRecorder recorder;
    ASSERT_TRUE(send(request(recorder, true)));
    ASSERT_TRUE(send(request(recorder, true))); // merged into the first
    // Done before the wait below runs the event loop, so neither request has reached the server.
    // Both must still end, each with its own answer, and although they allow retries nothing is
    // posted.
    delete m_client->httpClient();
    ASSERT_TRUE(waitForAnswers(recorder, 2));
    drainPostedEvents();
    ASSERT_EQ(recorder.answers.size(), 2);
    EXPECT_EQ(recorder.answers.at(0).status, NorVaneStatus::NetworkError);
    EXPECT_EQ(recorder.answers.at(1).status, NorVaneStatus::NetworkError);
    EXPECT_EQ(m_server.postCount(), 0);
}

} // namespace
