/*
 * Provokes timeouts, refused and cut connections, error statuses, oversized bodies, redirects and
 * proxying against a scripted loopback server, and checks what the completion recorded. A test
 * scripts a path with setResponse, builds a request and passes it to exchange(), which waits for
 * the completion and returns the copied Answer. The default timeout and body limit set through
 * platform::testing sit outside the manager; the fixture's TearDown sets both back to 0.
 */
#include "solvixtest.h"

#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/refusingport.h"

#include "testing/solvixtesting.h"

using namespace solvixtest;
using testsupport::LoopbackResponse;
using Mode = testsupport::LoopbackResponse::Mode;

namespace {

class NetworkFailureTest : public SolvixTest
{
};

TEST_F(NetworkFailureTest, RequestTimeoutEndsASlowAnswer)
{
    // The lambda is called on the spot, so the delay is set on a local before the finished
    // response is passed in.
    server.setResponse("/slow", [] {
        LoopbackResponse slow = LoopbackResponse::answer(200, "late");
        // Thirty times the request's 100 ms timeout, so a slow machine does not let the answer win
        // the race.
        slow.delayMs = 3000;
        return slow;
    }());
    INetworkRequest* sent = request("/slow");
    sent->setTimeout(100);
    const Answer answer = exchange(sent);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.error, NetworkTimeoutError);
    // Answer starts with -1 here, so 0 must have been written by the completion: the reply had no
    // status to report.
    EXPECT_EQ(answer.httpStatus, 0);
}

// A server that never answers still ends every request: through the
// manager's timeout, or through the plug-in's own default.
TEST_F(NetworkFailureTest, ServerThatNeverAnswersEndsWithTimeout)
{
    server.setResponse("/hang", LoopbackResponse::fault(Mode::Hang));

    manager->setTimeout(100);
    EXPECT_EQ(exchange(request("/hang")).error, NetworkTimeoutError);

    // 0 takes away the manager's own limit, which leaves the 100 ms default set next to end the
    // second request. The manager exists already, so that default has to be read after its
    // creation.
    manager->setTimeout(0);
    platform::testing::setNetworkDefaultTimeout(100);
    EXPECT_EQ(exchange(request("/hang")).error, NetworkTimeoutError);
}

TEST_F(NetworkFailureTest, RequestTimeoutOverridesTheManagers)
{
    LoopbackResponse slow = LoopbackResponse::answer(200, "fine");
    slow.delayMs = 300;
    server.setResponse("/slow", slow);
    // The 300 ms answer falls between the two limits: under the manager's 50 ms it would end as a
    // timeout, under the request's 3000 ms it arrives.
    manager->setTimeout(50);
    INetworkRequest* sent = request("/slow");
    sent->setTimeout(3000);
    const Answer answer = exchange(sent);
    EXPECT_EQ(answer.error, NetworkNoError);
    EXPECT_EQ(answer.body, "fine");
}

TEST_F(NetworkFailureTest, ConnectionRefusedIsATransportError)
{
    const testsupport::RefusingPort refusing;
    ASSERT_TRUE(refusing.isValid());
    const QUrl address(refusing.url() + QStringLiteral("/x"));

    // Made on the manager directly, because request() builds addresses on the fixture's own server
    // only.
    const Answer answer = exchange(manager->createRequest(address, 4, QString()));
    EXPECT_EQ(answer.error, NetworkTransportError);
    EXPECT_EQ(answer.httpStatus, 0);
}

// Callers read "Retry-After"; HTTP/2 and some servers send it in lower case.
TEST_F(NetworkFailureTest, RetryAfterIsFoundWhateverItsLetterCase)
{
    for (const QByteArray name : {"Retry-After", "retry-after", "RETRY-AFTER"}) {
        SCOPED_TRACE(name.toStdString());
        server.setResponse("/busy", LoopbackResponse::answer(429, "slow down", {{name, "2"}}));
        const Answer answer = exchange(request("/busy", 4));
        EXPECT_EQ(answer.error, NetworkHttpError);
        EXPECT_EQ(answer.httpStatus, 429);
        // QVariantMap compares keys by letter case, so finding "2" under this one spelling in all
        // three rounds means the names were brought to one form before they reached the map.
        EXPECT_EQ(answer.headers.value("Retry-After").toString(), "2");
    }
}

TEST_F(NetworkFailureTest, HttpErrorStatusIsAnErrorWithItsStatusAndBody)
{
    for (int status : {400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        server.setResponse("/fail", LoopbackResponse::answer(status, "why"));
        const Answer answer = exchange(request("/fail", 4));
        EXPECT_EQ(answer.error, NetworkHttpError);
        EXPECT_EQ(answer.httpStatus, status);
        // An error status still delivers its body, unlike a connection cut short, where the body
        // is withheld.
        EXPECT_EQ(answer.body, "why");
    }
}

// Queries may carry user data: the failure line names the address without it.
TEST_F(NetworkFailureTest, FailureIsLoggedWithoutTheQuery)
{
    server.setResponse("/fail", LoopbackResponse::answer(500, "why"));
    // The answer is not looked at; exchange() serves as the wait, and the test relies on the
    // failure line being logged by the time it returns.
    exchange(request("/fail?user=u1&token=t1"));
    EXPECT_TRUE(testsupport::logContains(
        QStringLiteral("request failed url: http://127.0.0.1:%1/fail, error: 3, status: 500")
            .arg(server.port())));
    // The text above already keeps a query out of the failure line, since a comma follows the path
    // directly. This check covers the rest of the captured log.
    EXPECT_FALSE(testsupport::logContains("token=t1"));
}

TEST_F(NetworkFailureTest, AnswerCutShortIsATransportError)
{
    for (Mode mode : {Mode::Close, Mode::CloseMidBody, Mode::ChunkedPartial}) {
        SCOPED_TRACE(int(mode));
        server.setResponse("/cut", LoopbackResponse::fault(mode, QByteArray(4096, 'x')));
        const Answer answer = exchange(request("/cut"));
        EXPECT_EQ(answer.error, NetworkTransportError);
        // Part of the 4096 bytes may have arrived, but a fragment must not reach the caller, who
        // could take it for the whole answer.
        EXPECT_TRUE(answer.body.isEmpty());
    }
}

// Whether the size is announced or only streamed, a body over the limit ends
// the request instead of growing in memory.
TEST_F(NetworkFailureTest, BodyOverTheLimitIsRefused)
{
    platform::testing::setNetworkBodyLimit(1024);
    // Against the limit of 1024, 1000 bytes pass and 4096 are refused. The streamed 8192 bytes
    // must hit the limit before the broken stream is noticed, because ChunkedPartial ends as a
    // transport error when the limit has not been lowered.
    const struct
    {
        LoopbackResponse response;
        int error;
    } cases[] = {
        {LoopbackResponse::answer(200, QByteArray(1000, 'a')), NetworkNoError},
        {LoopbackResponse::answer(200, QByteArray(4096, 'a')), NetworkBodyTooLargeError},
        {LoopbackResponse::fault(Mode::ChunkedPartial, QByteArray(8192, 'a')), NetworkBodyTooLargeError},
    };
    for (const auto& c : cases) {
        server.setResponse("/big", c.response);
        const Answer answer = exchange(request("/big"));
        EXPECT_EQ(answer.error, c.error) << c.response.body.size();
        // A refused answer may keep what was read up to the limit or nothing at all; either
        // passes.
        EXPECT_LE(answer.body.size(), 1024);
    }
}

// The limit is on the body that is kept: an answer to HEAD announces a size it
// never sends, and the body of a redirect that is followed is thrown away.
TEST_F(NetworkFailureTest, AnnouncedSizeWithoutAKeptBodyIsNotRefused)
{
    platform::testing::setNetworkBodyLimit(1024);
    server.setResponse("/big", LoopbackResponse::answer(200, QByteArray(4096, 'a')));
    server.setResponse("/old", LoopbackResponse::answer(302, QByteArray(4096, 'r'), {{"Location", "/new"}}));
    server.setResponse("/new", LoopbackResponse::answer(200, "moved"));

    // Method 1 is HEAD: the headers announce 4096 bytes and none follow, so judging by
    // Content-Length alone would refuse it.
    const Answer head = exchange(request("/big", 1));
    EXPECT_EQ(head.error, NetworkNoError);
    EXPECT_EQ(head.httpStatus, 200);
    EXPECT_EQ(head.headers.value("Content-Length").toString(), "4096");

    // The 302 carries 4096 bytes, over the limit, but only the five bytes of "moved" are kept.
    const Answer moved = exchange(request("/old"));
    EXPECT_EQ(moved.error, NetworkNoError);
    EXPECT_EQ(moved.body, "moved");
    EXPECT_EQ(server.requests("/new").size(), 1);
}

// Redirects stay on the same scheme, host and port, so signing headers and
// cookies never travel to another server.
TEST_F(NetworkFailureTest, RedirectsAreFollowedOnlyToTheSameOrigin)
{
    // Two servers listening at once have different ports, and that alone makes this one another
    // origin.
    testsupport::LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.setResponse("/target", LoopbackResponse::answer(200, "elsewhere"));
    server.setResponse("/old", LoopbackResponse::answer(302, QByteArray(), {{"Location", "/new"}}));
    server.setResponse("/new", LoopbackResponse::answer(200, "moved"));
    server.setResponse("/away", LoopbackResponse::answer(
                                    302, QByteArray(), {{"Location", elsewhere.url("/target").toEncoded()}}));

    const Answer same = exchange(request("/old"));
    EXPECT_EQ(same.error, NetworkNoError);
    EXPECT_EQ(same.body, "moved");

    INetworkRequest* signed_ = request("/away");
    // Gives the request something that would leak if the redirect were followed.
    signed_->setCookies({QNetworkCookie("sid", "secret")});
    const Answer other = exchange(signed_);
    EXPECT_EQ(other.error, NetworkRedirectError);
    EXPECT_EQ(other.httpStatus, 302);
    // Not even a request stripped of its cookie may arrive.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// The environment's proxy carries requests to other hosts, never to loopback.
TEST_F(NetworkFailureTest, EnvironmentProxyIsUsedExceptForLoopback)
{
    testsupport::LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.listen());
    proxy.setResponse("/via-proxy", LoopbackResponse::answer(200, "proxied"));
    const QByteArray savedProxy = qgetenv("http_proxy");
    const QByteArray savedNoProxy = qgetenv("no_proxy");
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
    // A no_proxy value inherited from the machine could exempt the test's host and spoil the
    // result.
    qunsetenv("no_proxy");

    server.setResponse("/direct", LoopbackResponse::answer(200, "direct"));
    const Answer direct = exchange(request("/direct"));
    // Names under .invalid do not resolve, so this answer can only have come through the proxy.
    const Answer proxied =
        exchange(manager->createRequest(QUrl("http://ambrel.invalid/via-proxy"), 2, QString()));

    // The environment is restored before the first check, because a failing ASSERT leaves the
    // function at once and later tests would inherit the proxy.
    for (const auto& [name, value] :
         {std::make_pair("http_proxy", savedProxy), std::make_pair("no_proxy", savedNoProxy)}) {
        // qgetenv gives a null array for a variable that was not set; that one is removed again,
        // not left behind as an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    EXPECT_EQ(direct.error, NetworkNoError);
    EXPECT_EQ(direct.body, "direct");
    EXPECT_EQ(proxy.requests("/direct").size(), 0);
    EXPECT_EQ(proxied.body, "proxied");
    ASSERT_EQ(proxy.requests("/via-proxy").size(), 1);
    // The connection goes to the proxy, but Host still has to name the server the request was
    // meant for.
    EXPECT_EQ(proxy.requests("/via-proxy").first().header("Host"), "ambrel.invalid");
}

} // namespace
