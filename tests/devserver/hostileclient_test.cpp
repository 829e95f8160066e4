// Clients that try to exhaust the server: idle connections, half-closed senders, large and many requests.

#include "devservertest.h"

#include "support/eventloop.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>

#include <sys/socket.h>

#include <memory>
#include <vector>

using testsupport::waitUntil;

namespace {

// Drives the server with plain sockets that stay idle, stop half way or close their sending side,
// and with large or many requests. connectRaw() opens a socket and readToEnd() collects its answer
// until the server hangs up, which is how the half-closed and the timed-out clients are followed.
// The later tests use the ordinary post helpers and then compare the server's request history and
// its counters.
const QString kSingle = QLatin1String(KNorvaneDevServer::SingleChannelPath);
// Ends without the blank line that closes a head, so a test can add headers and must close the
// head itself.
const QByteArray kHead = "POST /hvk/exec/api/market/activity HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class DevServerHostileClient : public DevServerTest
{
protected:
    // A failed connection is only reported, because ASSERT cannot be used in a function that
    // returns a value; the caller gets the socket either way.
    std::unique_ptr<QTcpSocket> connectRaw()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, m_server.port());
        EXPECT_TRUE(waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }

    // Reads until the server closed the connection.
    static QByteArray readToEnd(QTcpSocket& socket, int timeoutMs = 10000)
    {
        QByteArray answer;
        // The socket is drained on each check. A timeout is not reported here: the bytes so far
        // are returned and the caller's comparison has to fail.
        waitUntil(
            [&] {
                answer += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
        return answer + socket.readAll();
    }
};

// The name becomes the test's suffix, so it must be unique and made of letters and digits;
// statusLine is a prefix of the answer.
struct HalfCloseCase
{
    const char* name;
    QByteArray bytes;
    const char* statusLine;
};

void PrintTo(const HalfCloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerHalfClosedClient : public DevServerHostileClient,
                                  public ::testing::WithParamInterface<HalfCloseCase>
{
};

// The client sends its request and closes its sending side at once; the refusal must still reach it.
TEST_P(DevServerHalfClosedClient, GetsTheRefusal)
{
    std::unique_ptr<QTcpSocket> socket = connectRaw();
    socket->write(GetParam().bytes);
    ASSERT_TRUE(socket->flush());
    // flush() is already true when some bytes went out, so this makes sure that none is left to be
    // cut off by the shutdown.
    ASSERT_EQ(socket->bytesToWrite(), 0);
    // Closes the sending direction only: the server sees the end of input while this side can
    // still read.
    ASSERT_EQ(::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR), 0);

    const QByteArray answer = readToEnd(*socket);
    EXPECT_TRUE(answer.startsWith(GetParam().statusLine)) << answer.left(200).toStdString();
}

// No case sends a body, so the refusal has to come from the head alone. 150 headers of 8 bytes
// make just 1200 bytes, so their number is refused, not their size.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerHalfClosedClient,
    ::testing::Values(HalfCloseCase{"Garbage", "garbage\r\n\r\n", "HTTP/1.1 400 "},
                      HalfCloseCase{"Chunked", kHead + "Transfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 411 "},
                      HalfCloseCase{"HugeLength", kHead + "Content-Length: 99999999999\r\n\r\n",
                                    "HTTP/1.1 413 "},
                      HalfCloseCase{"TooManyHeaders", kHead + QByteArray("X-A: 1\r\n").repeated(150) + "\r\n",
                                    "HTTP/1.1 431 "}),
    [](const ::testing::TestParamInfo<HalfCloseCase>& info) { return std::string(info.param.name); });

TEST_F(DevServerHostileClient, IdleConnectionsDoNotLockOutARealClient)
{
    writeItem(QStringLiteral("CHA001"));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < KNorvaneDevServer::MaxConnections; ++i)
        idle.push_back(connectRaw());
    // The server takes what is in its queue: the idle connections come before the real client.
    testsupport::drainPostedEvents();

    const HttpResult r = postCodes(QStringLiteral("CHA001"));
    EXPECT_EQ(r.error, QNetworkReply::NoError);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.dataCodes(), QStringList{QStringLiteral("CHA001")});
}

// The line timeout closes a connection that sends nothing or only part of its request line; one that
// sent its line may take longer over its headers.
TEST_F(DevServerHostileClient, ConnectionWithoutARequestLineIsClosedInTime)
{
    writeItem(QStringLiteral("CHA001"));
    m_server.setRequestLineTimeout(100);
    std::unique_ptr<QTcpSocket> silent = connectRaw();
    std::unique_ptr<QTcpSocket> partial = connectRaw();
    partial->write("POST /hvk/exec/api/mar");
    std::unique_ptr<QTcpSocket> slowHeaders = connectRaw();
    slowHeaders->write(kHead);

    EXPECT_TRUE(readToEnd(*silent).startsWith("HTTP/1.1 408 "));
    EXPECT_TRUE(readToEnd(*partial).startsWith("HTTP/1.1 408 "));
    // Made now, it is refused a whole line timeout later: by then the slow one's would have run out.
    std::unique_ptr<QTcpSocket> later = connectRaw();
    EXPECT_TRUE(readToEnd(*later).startsWith("HTTP/1.1 408 "));
    ASSERT_EQ(slowHeaders->state(), QAbstractSocket::ConnectedState);
    const QByteArray body = R"({"channel_code":"CHA001"})";
    slowHeaders->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(readToEnd(*slowHeaders).startsWith("HTTP/1.1 200 "));
}

TEST_F(DevServerHostileClient, LargeBodiesAreKeptBySizeAndHashOnly)
{
    writeItem(QStringLiteral("CHA001"));
    QByteArray large = R"({"channel_code":"CHA001","pad":")";
    // 34 bytes of JSON around the padding put the body just over the limit for keeping it.
    large += QByteArray(KNorvaneDevServer::MaxKeptBodyBytes, 'x') + "\"}";
    const QByteArray small = R"({"channel_code":"CHA001"})";

    EXPECT_EQ(post(kSingle, large).dataCodes(), QStringList{QStringLiteral("CHA001")});
    EXPECT_EQ(post(kSingle, small).status, 200);

    const QList<KNorvaneDevRequest> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_EQ(requests[0].bodySize, large.size());
    EXPECT_EQ(requests[0].bodySha256, QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(requests[0].codes, QStringList{QStringLiteral("CHA001")});
    EXPECT_EQ(requests[1].body, small);
    EXPECT_EQ(requests[1].bodySize, small.size());
    EXPECT_TRUE(requests[1].bodySha256.isEmpty());
}

// Heads up to the server's limit are kept too; the history stays within its byte budget, newest kept.
TEST_F(DevServerHostileClient, HistoryStaysWithinItsByteBudget)
{
    const QByteArray bigHeader(60 * 1024, 'h');
    // The division gives the number of headers that fit; 20 more overfill the budget whatever the
    // rest of a request adds.
    const int requests = int(KNorvaneDevServer::MaxRecordedBytes / bigHeader.size()) + 20;
    for (int i = 0; i < requests; ++i) {
        const QByteArray body = R"({"channel_code":"C)" + QByteArray::number(i) + "\"}";
        ASSERT_EQ(post(kSingle, body, {{"X-Pad", bigHeader}}).status, 200) << i;
    }

    const QList<KNorvaneDevRequest> kept = m_server.requests();
    qint64 bytes = 0;
    for (const KNorvaneDevRequest& request : kept)
        bytes += request.keptBytes();
    EXPECT_LE(bytes, KNorvaneDevServer::MaxRecordedBytes);
    EXPECT_LT(kept.size(), requests);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept.last().codes, QStringList{QStringLiteral("C%1").arg(requests - 1)});
    // The counter still includes requests that were dropped from the history.
    EXPECT_EQ(m_server.postCount(kSingle), requests);
}

// Memory the history really holds: every buffer's allocation, not only the bytes in use.
qint64 heldBytes(const KNorvaneDevRequest& request)
{
    qint64 bytes = request.method.capacity() + request.body.capacity() + request.bodySha256.capacity() +
                   2 * (qint64(request.path.capacity()) + request.query.capacity());
    for (const KNorvaneDevRequest::Header& h : request.headers)
        bytes += h.first.capacity() + h.second.capacity();
    for (const QString& code : request.codes)
        bytes += 2 * qint64(code.capacity());
    return bytes;
}

// The full history of small requests stays within what the README promises: its byte budget plus some
// hundred bytes per entry. A body sharing the connection's read buffer would hold 64 KiB each.
TEST_F(DevServerHostileClient, FullHistoryHoldsItsBudgetOfMemory)
{
    constexpr qint64 kPerEntryBytes = 512;
    constexpr int kBatch = 200;
    writeItem(QStringLiteral("CHA001"));
    const QByteArray body = R"({"channel_code":"CHA001"})";
    for (int sent = 0; sent < KNorvaneDevServer::MaxRecordedRequests; sent += kBatch) {
        std::vector<QNetworkReply*> replies;
        for (int i = 0; i < kBatch; ++i)
            replies.push_back(startPost(kSingle, body));
        for (QNetworkReply* reply : replies)
            ASSERT_EQ(wait(reply).status, 200) << sent;
    }

    const QList<KNorvaneDevRequest> kept = m_server.requests();
    ASSERT_EQ(kept.size(), KNorvaneDevServer::MaxRecordedRequests);
    qint64 bytes = 0;
    for (const KNorvaneDevRequest& request : kept)
        bytes += heldBytes(request);
    EXPECT_LE(bytes, KNorvaneDevServer::MaxRecordedBytes + kept.size() * kPerEntryBytes);
    EXPECT_EQ(kept.last().body, body);
}

TEST_F(DevServerHostileClient, PostsToOtherPathsAreNotCounted)
{
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(post(QStringLiteral("/unknown/%1").arg(i), "{}").status, 404);
    postCodes(QStringLiteral("CHA001"));

    EXPECT_EQ(m_server.postCount(QStringLiteral("/unknown/1")), 0);
    EXPECT_EQ(m_server.postCount(kSingle), 1);
    EXPECT_EQ(m_server.postCount(), 1);
}

} // namespace
