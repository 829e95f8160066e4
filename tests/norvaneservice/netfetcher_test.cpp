// The fetcher of the newer service: merging, one answer per waiter, errors,
// retry delays and the CDN address rules.

#include "opsconfig/norvaneservice/netfetcher.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/loopbackhttpserver.h"
#include "support/refusingport.h"

#include "solvix/inetworkmanager.h"
#include "testing/accounttesting.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace testsupport {
namespace {

using norvaneservice::NetFetchCompletion;
using norvaneservice::NetFetcher;
using norvaneservice::NetResponseResult;

// Long enough for answers from the loopback server. The timeout case passes its own 300 ms
// instead, so that it does not have to sit out these three seconds.
const int kTimeoutMs = 3000;

// Every answer one waiter got.
struct Waiter
{
    // Both lists grow together, one entry per answer, so the same index belongs to the same answer
    // and a size of 2 would reveal a waiter answered twice.
    QList<NetResponseResult> results;
    QList<int> retries;

    // The returned function holds a bare pointer to this waiter, so the waiter must stay in place
    // until it was answered, or until the fetcher or the receiver of the request is gone.
    NetFetchCompletion completion()
    {
        return [this](const NetResponseResult& result, int retrySeconds) {
            results.append(result);
            retries.append(retrySeconds);
        };
    }
    bool answered() const { return !results.isEmpty(); }
};

// Keeps the properties because they can be read back through properties(). Everything else that is
// set on the request is dropped.
class FakeRequest : public INetworkRequest
{
public:
    void setHeaders(const QVariantMap&) override {}
    void setBody(const QByteArray&, const QString&) override {}
    void setTimeout(int) override {}
    void addHeaders(const QVariantMap&) override {}
    void setCookies(const QList<QNetworkCookie>&) override {}
    void setProperties(const QVariantMap& p) override { properties_ = p; }
    QVariantMap properties() const override { return properties_; }

private:
    QVariantMap properties_;
};

// A manager that can fail to create or to send.
class FakeManager : public INetworkManager
{
public:
    // Lives outside the manager, since release() deletes the manager and the tests still read the
    // log afterwards. Declare it before the fetcher that owns the manager.
    struct Log
    {
        QList<QUrl> created;
        int sent = 0;
        bool released = false;
    };

    // With both flags false a request is created and gets a valid handle, but no reply ever comes,
    // which leaves it pending for as long as a test needs.
    FakeManager(Log& log, bool createFails, bool sendFails)
        : m_log(log)
        , m_createFails(createFails)
        , m_sendFails(sendFails)
    {}

    void setTimeout(int) override {}
    // The address is logged before the failure check, so created counts attempts and not
    // successes. A returned request stays owned by this manager, and callers must not delete it.
    INetworkRequest* createRequest(const QUrl& url, int, const QString&) override
    {
        m_log.created.append(url);
        if (m_createFails)
            return nullptr;
        m_requests.push_back(std::make_unique<FakeRequest>());
        return m_requests.back().get();
    }
    // The callback is ignored, so success here means a handle and nothing more. Handles are the
    // running count of sends: the first is 1, the second 2.
    NetworkReplyHandle sendRequest(INetworkRequest*, QObject*, std::function<void(INetworkReply*)>) override
    {
        ++m_log.sent;
        return m_sendFails ? kNoNetworkReply : NetworkReplyHandle(m_log.sent);
    }
    NetworkReplyHandle sendRequest(INetworkRequest*) override { return kNoNetworkReply; }
    INetworkDownloadRequest* createDownload(const QUrl&, const QString&, const QString&, bool) override
    {
        return nullptr;
    }
    bool startDownload(INetworkDownloadRequest*) override { return false; }
    void setDownloadFinished(QObject*, std::function<void(INetworkDownloadReply*)>) override {}
    // The log entry has to come first, because m_log is a member and is gone after the delete. The
    // manager must therefore be made with new, and nobody may touch it after this call.
    void release() override
    {
        m_log.released = true;
        delete this;
    }
    void prepareUrl(const QUrl&) override {}

private:
    Log& m_log;
    bool m_createFails;
    bool m_sendFails;
    // Holding pointers keeps the addresses handed out by createRequest valid when the vector
    // grows.
    std::vector<std::unique_ptr<FakeRequest>> m_requests;
};

// Gives each test a listening loopback server, a signed-in user u1 and a fetcher with its default
// manager. Tests that need failures build a second fetcher around a FakeManager and leave the
// member idle.
class NetFetcherTest : public AmbrelTest
{
protected:
    // The user is set before any request is made, because answers are expected to carry u1 in
    // their properties. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        AmbrelTest::SetUp();
        platform::testing::setSignedInUser(QStringLiteral("u1"));
        ASSERT_TRUE(server.listen());
        fetcher = std::make_unique<NetFetcher>();
        ASSERT_TRUE(fetcher->hasNetworkManager());
    }
    // The fetcher goes first, while the user, the server and the base fixture still exist. The
    // signed-in user is global state and must be cleared, or it would carry over into the next
    // test.
    void TearDown() override
    {
        fetcher.reset();
        platform::testing::setSignedInUser(QString());
        AmbrelTest::TearDown();
    }

    QString address(const QString& pathAndQuery) const { return server.url(pathAndQuery).toString(); }

    LoopbackHttpServer server;
    std::unique_ptr<NetFetcher> fetcher;
};

TEST_F(NetFetcherTest, IdenticalAddressesShareOneSignedPostAndEachWaiterGetsItOnce)
{
    // The lambda is called on the spot; it is there to set delayMs on the answer before the server
    // gets it.
    server.setResponse(QStringLiteral("/api"), [] {
        LoopbackResponse r = LoopbackResponse::answer(200, R"({"code":0})");
        r.delayMs = 500; // time to merge into a request already on the wire
        return r;
    }());
    const QString url = address(QStringLiteral("/api?lang=zh_CN&codes=a,b"));
    const QByteArray body = R"({"channel_code":"a,b"})";
    Waiter first, queued, onTheWire;
    ASSERT_TRUE(fetcher->PostRequest(url, body, kTimeoutMs, first.completion()));
    // A different body on the same address still joins the first request, so the address alone
    // decides about merging, and the body of the first asker is the one sent.
    ASSERT_TRUE(fetcher->PostRequest(url, "other body, not sent", kTimeoutMs, queued.completion()));
    EXPECT_FALSE(first.answered()); // never inside the asking call
    // Once the server has seen the request it is on the wire, and the 500 ms delay holds it open.
    // The third call thus tests joining a running request, where the second joined just after the
    // first call.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(fetcher->PostRequest(url, body, kTimeoutMs, onTheWire.completion()));

    ASSERT_TRUE(waitUntil([&] { return first.answered() && queued.answered() && onTheWire.answered(); }));
    // Lets leftover events run, so that a second answer to the same waiter would be in its list
    // before the sizes are checked.
    drainPostedEvents();

    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackRequest sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, body);
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_TRUE(sent.hasHeader("X-Auth-Signature"));
    EXPECT_TRUE(sent.hasHeader("Cookie"));

    // The asker that started the request gets fromMerge false, and the two that joined it get
    // true. The rest of the answer is the same for all three.
    const struct
    {
        Waiter* waiter;
        bool fromMerge;
    } expected[] = {{&first, false}, {&queued, true}, {&onTheWire, true}};
    for (const auto& e : expected) {
        ASSERT_EQ(e.waiter->results.size(), 1);
        const NetResponseResult& result = e.waiter->results.first();
        EXPECT_EQ(result.error, 0);
        EXPECT_EQ(result.httpStatus, 200);
        EXPECT_EQ(result.body, R"({"code":0})");
        EXPECT_EQ(result.fromMerge, e.fromMerge);
        EXPECT_EQ(result.properties.value("userId").toString(), "u1");
        EXPECT_TRUE(result.properties.contains("lang"));
        // The server waits 500 ms before it answers, so a zero would mean that the time was not
        // measured.
        EXPECT_GT(result.elapsed, 0);
        EXPECT_EQ(e.waiter->retries.first(), 0);
    }
}

// The two addresses differ in nothing but the query, codes=a against codes=b, which must be enough
// to keep them apart. The server serves both from the one response set for the path.
TEST_F(NetFetcherTest, DistinctAddressesAreSentApart)
{
    server.setResponse(QStringLiteral("/api"), LoopbackResponse::answer(200, "{}"));
    Waiter a, b;
    ASSERT_TRUE(fetcher->PostRequest(address("/api?codes=a"), "{}", kTimeoutMs, a.completion()));
    ASSERT_TRUE(fetcher->PostRequest(address("/api?codes=b"), "{}", kTimeoutMs, b.completion()));
    ASSERT_TRUE(waitUntil([&] { return a.answered() && b.answered(); }));
    drainPostedEvents();

    EXPECT_EQ(server.requests(QStringLiteral("/api")).size(), 2);
    ASSERT_EQ(a.results.size(), 1);
    ASSERT_EQ(b.results.size(), 1);
    EXPECT_FALSE(a.results.first().fromMerge);
    EXPECT_FALSE(b.results.first().fromMerge);
}

TEST_F(NetFetcherTest, FailuresAreAnsweredOnceWithTheirError)
{
    // Must live as long as the loop below, since its port has to keep refusing connections until
    // the last case has run.
    const RefusingPort refusing;
    ASSERT_TRUE(refusing.isValid());
    const QString refusedUrl = refusing.url() + QStringLiteral("/api");
    server.setResponse(QStringLiteral("/error"), LoopbackResponse::answer(500, "broken"));
    server.setResponse(QStringLiteral("/hang"), LoopbackResponse::fault(LoopbackResponse::Mode::Hang));

    // An HTTP error keeps the status and the body of the server, here 500 and "broken". Without a
    // response, as after a timeout or a refused connection, the status is 0 and the body empty.
    const struct
    {
        const char* name;
        QString url;
        int timeoutMs;
        int error;
        int httpStatus;
        QByteArray body;
    } cases[] = {
        {"http error", address("/error"), kTimeoutMs, NetworkHttpError, 500, "broken"},
        {"timeout", address("/hang"), 300, NetworkTimeoutError, 0, QByteArray()},
        {"refused", refusedUrl, kTimeoutMs, NetworkTransportError, 0, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Waiter waiter, merged;
        ASSERT_TRUE(fetcher->PostRequest(c.url, "{}", c.timeoutMs, waiter.completion()));
        // A second asker for the same address must get the same failure as the first, and also
        // just once.
        ASSERT_TRUE(fetcher->PostRequest(c.url, "{}", c.timeoutMs, merged.completion()));
        ASSERT_TRUE(waitUntil([&] { return waiter.answered() && merged.answered(); }));
        drainPostedEvents();
        for (const Waiter* w : {&waiter, &merged}) {
            ASSERT_EQ(w->results.size(), 1);
            EXPECT_EQ(w->results.first().error, c.error);
            EXPECT_EQ(w->results.first().httpStatus, c.httpStatus);
            EXPECT_EQ(w->results.first().body, c.body);
            EXPECT_EQ(w->retries.first(), 0);
        }
    }
}

// HTTP header names ignore case, so both spellings must give 7 seconds. Unlike the table test of
// retryDelaySeconds, this takes the header through a real reply up to the completion.
TEST_F(NetFetcherTest, RetryAfterOfA429IsReadInAnyLetterCase)
{
    const struct
    {
        const char* path;
        QByteArray headerName;
    } cases[] = {{"/busy-canonical", "Retry-After"}, {"/busy-lower", "retry-after"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.setResponse(QLatin1String(c.path),
                           LoopbackResponse::answer(429, "slow down", {{c.headerName, "7"}}));
        Waiter waiter;
        ASSERT_TRUE(
            fetcher->PostRequest(address(QLatin1String(c.path)), "{}", kTimeoutMs, waiter.completion()));
        ASSERT_TRUE(waitUntil([&] { return waiter.answered(); }));
        EXPECT_EQ(waiter.results.first().error, NetworkHttpError);
        EXPECT_EQ(waiter.results.first().httpStatus, 429);
        EXPECT_EQ(waiter.retries.first(), 7);
    }
}

TEST(NetFetcherRetryDelay, OnlyA429WithASaneNumberAsksForADelay)
{
    // Spaces around the number are accepted, while a negative number, a date or no header gives 0,
    // and so does a 503 with a good header. 99999999999 does not fit into 32 bits, yet it must end
    // at the cap of 3600 and not at 0 as unreadable.
    const struct
    {
        int status;
        QVariantMap headers;
        int seconds;
    } cases[] = {
        {429, {{"Retry-After", "7"}}, 7},
        {429, {{"retry-after", " 12 "}}, 12},
        {429, {{"RETRY-AFTER", "99999999999"}}, 3600}, // clamped
        {429, {{"Retry-After", "-5"}}, 0},
        {429, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, 0},
        {429, {}, 0},
        {503, {{"Retry-After", "7"}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetFetcher::retryDelaySeconds(c.status, c.headers), c.seconds)
            << c.status << " " << QJsonDocument(QJsonObject::fromVariantMap(c.headers)).toJson().constData();
}

TEST_F(NetFetcherTest, ARequestThatCannotBeCreatedOrSentAnswersEveryWaiterAndIsNotMergedInto)
{
    const struct
    {
        const char* name;
        bool createFails;
        bool sendFails;
    } cases[] = {{"create fails", true, false}, {"send fails", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeManager::Log log;
        // The fetcher takes over the manager and releases it at its end, so log has to outlive it.
        NetFetcher failing(new FakeManager(log, c.createFails, c.sendFails));
        const QString url = QStringLiteral("https://norvane.example.com/api?codes=a");
        Waiter first, merged;
        ASSERT_TRUE(failing.PostRequest(url, "{}", kTimeoutMs, first.completion()));
        // Joins the request that is bound to fail. A count of one creation for both askers shows
        // that the failure did not free the address before this call.
        ASSERT_TRUE(failing.PostRequest(url, "{}", kTimeoutMs, merged.completion()));
        ASSERT_TRUE(waitUntil([&] { return first.answered() && merged.answered(); }));
        drainPostedEvents();
        EXPECT_EQ(log.created.size(), 1);
        for (const Waiter* w : {&first, &merged}) {
            ASSERT_EQ(w->results.size(), 1);
            // Any error other than 0 will do here, as the two failures need not share a code.
            EXPECT_NE(w->results.first().error, 0);
            EXPECT_EQ(w->results.first().httpStatus, 0);
            // When creation fails there is no request object to read properties from, yet the
            // answer must still name the user.
            EXPECT_EQ(w->results.first().properties.value("userId").toString(), "u1");
        }
        EXPECT_FALSE(first.results.first().fromMerge);
        EXPECT_TRUE(merged.results.first().fromMerge);

        // The address is free again: a later request is tried on its own.
        Waiter later;
        // If the failed request were still listed under its address, this call would join it, and
        // the count of creations would stay at 1 instead of reaching 2.
        ASSERT_TRUE(failing.PostRequest(url, "{}", kTimeoutMs, later.completion()));
        ASSERT_TRUE(waitUntil([&] { return later.answered(); }));
        EXPECT_EQ(log.created.size(), 2);
        EXPECT_FALSE(later.results.first().fromMerge);
    }
}

TEST_F(NetFetcherTest, AWaiterWhoseReceiverDiedGetsNothing)
{
    server.setResponse(QStringLiteral("/api"), LoopbackResponse::answer(200, "{}"));
    const QString url = address("/api?codes=a");
    auto receiver = std::make_unique<QObject>();
    Waiter gone, alive;
    // The last argument ties this answer to the life of receiver. It is also the asker that starts
    // the request, so its end must not take the answer away from the one that joined.
    ASSERT_TRUE(fetcher->PostRequest(url, "{}", kTimeoutMs, gone.completion(), receiver.get()));
    ASSERT_TRUE(fetcher->PostRequest(url, "{}", kTimeoutMs, alive.completion()));
    // Happens before the wait runs the event loop, so the answer arrives when the receiver is
    // already gone.
    receiver.reset();
    ASSERT_TRUE(waitUntil([&] { return alive.answered(); }));
    drainPostedEvents();
    EXPECT_FALSE(gone.answered());
    EXPECT_EQ(alive.results.size(), 1);
}

TEST_F(NetFetcherTest, AnEndedFetcherAnswersNobodyAndReleasesItsManager)
{
    FakeManager::Log log;
    // With neither failure switched on, the request stays unanswered, and the fetcher is destroyed
    // while a waiter still hangs on it.
    auto ending = std::make_unique<NetFetcher>(new FakeManager(log, false, false));
    Waiter waiter;
    ASSERT_TRUE(ending->PostRequest(QStringLiteral("https://norvane.example.com/api"), "{}", kTimeoutMs,
                                    waiter.completion()));
    ending.reset();
    drainPostedEvents();
    EXPECT_TRUE(log.released);
    EXPECT_FALSE(waiter.answered());
}

// The user is signed in just as in the POST test, so the missing signature and cookies come from
// the kind of request. For the same reason the properties of the answer are empty.
TEST_F(NetFetcherTest, CdnGetCarriesNoSignatureNorCookies)
{
    server.setResponse(QStringLiteral("/cdn/ch_c.json"),
                       LoopbackResponse::answer(200, R"({"from_cdn":true})"));
    Waiter waiter;
    ASSERT_TRUE(fetcher->GetRequest(address("/cdn/ch_c.json"), kTimeoutMs, waiter.completion()));
    ASSERT_TRUE(waitUntil([&] { return waiter.answered(); }));

    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackRequest sent = server.requests().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_FALSE(sent.hasHeader("X-Auth-Signature"));
    EXPECT_FALSE(sent.hasHeader("X-Auth-Date"));
    EXPECT_FALSE(sent.hasHeader("Cookie"));
    ASSERT_EQ(waiter.results.size(), 1);
    EXPECT_EQ(waiter.results.first().error, 0);
    EXPECT_EQ(waiter.results.first().body, R"({"from_cdn":true})");
    EXPECT_TRUE(waiter.results.first().properties.isEmpty());
}

TEST_F(NetFetcherTest, CdnAddressesOtherThanHttpsAreRefused)
{
    FakeManager::Log log;
    // Creation fails on purpose, so accepted addresses get an error answer without any network
    // traffic. The log still counts them.
    NetFetcher cdn(new FakeManager(log, true, false));
    const struct
    {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://cdn.example.com/ch_c.json", true},   {"HTTPS://cdn.example.com/ch_c.json", true},
        {"http://127.0.0.1:8080/cdn/ch_c.json", true}, {"http://localhost/cdn/ch_c.json", true},
        {"http://cdn.example.com/ch_c.json", false},   {"http://10.0.0.1/ch_c.json", false},
        {"ftp://cdn.example.com/ch_c.json", false},    {"file:///etc/passwd", false},
        {"cdn.example.com/ch_c.json", false},          {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Waiter waiter;
        // A refusal is told by the return value alone: the completion is not called, so the caller
        // has to act on false itself.
        EXPECT_EQ(cdn.GetRequest(QLatin1String(c.url), kTimeoutMs, waiter.completion()), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(waitUntil([&] { return waiter.answered(); }));
        }
        drainPostedEvents();
        EXPECT_EQ(waiter.results.size(), c.accepted ? 1 : 0);
    }
    // Equals the four accepted rows, so no refused address got as far as the manager.
    EXPECT_EQ(log.created.size(), 4);
}

} // namespace
} // namespace testsupport
