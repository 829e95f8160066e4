// Answers a hostile server would send: odd status lines, compression bombs, header floods, headers
// drip-fed past the deadline. Each ends with a defined result, in bounded time and memory.

#include "solvixtest.h"

#include "support/eventloop.h"
#include "support/hostilehttpserver.h"
#include "support/processthreads.h"

#include "testing/solvixtesting.h"

#include <QTimer>

using namespace solvixtest;
using testsupport::HostileAnswer;
using testsupport::HostileHttpServer;
using testsupport::LoopbackResponse;
using testsupport::waitUntil;

namespace {

class HostileAnswerTest : public SolvixTest
{
protected:
    void SetUp() override
    {
        SolvixTest::SetUp();
        ASSERT_TRUE(hostile.listen());
    }

    INetworkRequest* hostileRequest(const QString& path)
    {
        INetworkRequest* created = manager->createRequest(hostile.url(path), 4, QString());
        EXPECT_NE(created, nullptr);
        return created;
    }

    HostileHttpServer hostile;
};

TEST_F(HostileAnswerTest, OnlyATwoHundredStatusIsSuccess)
{
    const struct
    {
        QByteArray statusLine;
        int error;
    } cases[] = {
        {"HTTP/1.1 200 OK", NetworkNoError},          {"HTTP/1.1 204 No Content", NetworkNoError},
        {"HTTP/1.1 299 Odd", NetworkNoError},         {"HTTP/1.1 199 Odd", NetworkHttpError},
        {"HTTP/1.1 -200 OK", NetworkTransportError},  {"HTTP/1.1 600 Beyond", NetworkTransportError},
        {"HTTP/1.1 99 Below", NetworkTransportError}, {"HTTP/1.1 2000 OK", NetworkTransportError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusLine.toStdString());
        hostile.setAnswer("/status", HostileAnswer::withStatusLine(c.statusLine, "{}"));
        const Answer answer = exchange(hostileRequest("/status"));
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.error, c.error);
    }
}

// Requests ask for the body as it is; a server that compresses anyway hands over its compressed
// bytes, counted against the limit as they arrive, never inflated.
TEST_F(HostileAnswerTest, CompressedAnswerIsNotInflated)
{
    platform::testing::setNetworkBodyLimit(1024 * 1024);
    QByteArray compressed;
    hostile.setAnswer("/bomb", HostileAnswer::gzipBomb(64 * 1024 * 1024, &compressed));
    ASSERT_LT(compressed.size(), 1024 * 1024);

    const Answer answer = exchange(hostileRequest("/bomb"));
    EXPECT_EQ(answer.error, NetworkNoError);
    EXPECT_EQ(answer.body, compressed);
    ASSERT_EQ(hostile.requests().size(), 1);
    EXPECT_EQ(hostile.requests().first().header("Accept-Encoding"), "identity");
}

// A caller that asks for compression itself gets the bytes as sent, too.
TEST_F(HostileAnswerTest, CallersOwnAcceptEncodingIsKept)
{
    QByteArray compressed;
    hostile.setAnswer("/bomb", HostileAnswer::gzipBomb(1024 * 1024, &compressed));
    INetworkRequest* sent = hostileRequest("/bomb");
    sent->setHeaders({{"accept-encoding", "gzip"}});
    const Answer answer = exchange(sent);
    EXPECT_EQ(answer.error, NetworkNoError);
    EXPECT_EQ(answer.body, compressed);
    EXPECT_EQ(hostile.requests().first().header("Accept-Encoding"), "gzip");
}

TEST_F(HostileAnswerTest, DripFedHeadersEndByTheDeadline)
{
    hostile.setAnswer("/drip", HostileAnswer::dripHeaders(200, 20, "late"));
    INetworkRequest* sent = hostileRequest("/drip");
    sent->setTimeout(200);
    const Answer answer = exchange(sent);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.error, NetworkTimeoutError);
    EXPECT_TRUE(answer.body.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return hostile.openConnections() == 0; }));
}

} // namespace

namespace {

// Qt's handling of this many header lines keeps the thread that owns the access manager busy for
// seconds after the deadline: it must be a network thread, so that the deadline fires on time on the
// manager's thread, the manager's thread keeps turning, and later requests do not queue behind it.
TEST_F(HostileAnswerTest, HeaderFloodEndsByItsDeadlineWithoutHoldingTheGuiThread)
{
    constexpr int kLines = 20000;
    constexpr int kTimeoutMs = 1000;
    hostile.setAnswer("/flood", HostileAnswer::manyHeaders(kLines, "{}"));
    server.setResponse("/after", LoopbackResponse::answer(200, "fine"));

    // The manager's thread keeps turning while Qt works through the headers: a 10 ms beat ticks
    // all through the deadline (held, it would tick once or twice at most).
    int beats = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start(10);
    INetworkRequest* flood = hostileRequest("/flood");
    flood->setTimeout(kTimeoutMs);
    const Answer flooded = exchange(flood);
    heartbeat.stop();
    EXPECT_EQ(flooded.error, NetworkTimeoutError);
    EXPECT_GE(beats, 10);

    INetworkRequest* after = request("/after");
    after->setTimeout(kTimeoutMs);
    const Answer next = exchange(after);
    EXPECT_EQ(next.error, NetworkNoError);
    EXPECT_EQ(next.body, "fine");

    // Once Qt lets go, the held network thread ends too.
    manager->release();
    manager = nullptr;
    EXPECT_TRUE(waitUntil([] { return testsupport::threadsNamed("solvix") == 0; }, 60000));
}

} // namespace
