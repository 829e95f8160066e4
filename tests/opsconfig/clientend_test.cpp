// A caller's callback may end the client (and the module manager with it):
// the answer that is running must survive that, and nothing of the ended
// client is used afterwards. Requests still waiting end without a call.

#include "opsconfigtest.h"

#include "support/eventloop.h"

#include "testing/accounttesting.h"

#include <memory>

using namespace testsupport;

namespace {

const QString kCode = QStringLiteral("AMBE01");

// Seen by the ending callback after the client is gone, so not captured.
std::weak_ptr<int> g_ownCapture;
bool g_captureAliveAfterEnd = false;
int g_calls = 0;

// A callback that ends `client`, then checks that its own captures still live.
// `got` (may be null) receives the status.
NorVaneCallback endingClient(std::unique_ptr<KNorvaneConfig>* client, NorVaneStatus* got)
{
    auto capture = std::make_shared<int>(0);
    g_ownCapture = capture;
    return [client, capture, got](NorVaneStatus status, const QList<QJsonObject>&) {
        ++g_calls;
        if (got)
            *got = status;
        client->reset();
        g_captureAliveAfterEnd = !g_ownCapture.expired();
    };
}

class ClientEndedInACallback : public OpsConfigTest
{
protected:
    void SetUp() override
    {
        OpsConfigTest::SetUp();
        writeItem(kCode);
        g_ownCapture.reset();
        g_captureAliveAfterEnd = false;
        g_calls = 0;
    }

    // Made in the call that sends it, so that only the client holds the callback.
    NorVaneRequestInfo ending(NorVaneStatus* got = nullptr)
    {
        NorVaneRequestInfo info;
        info.code = kCode;
        info.receiver = &m_receiver;
        info.needRetry = false;
        info.callback = endingClient(&m_client, got);
        return info;
    }

    QObject m_receiver;
};

struct EndCase
{
    const char* name;
    std::function<void(KNorvaneDevServer&)> arrange;
    NorVaneStatus status;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstCaller : public ClientEndedInACallback, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(FirstCaller, KeepsItsRunningAnswerAlive)
{
    GetParam().arrange(m_server);
    NorVaneStatus got = NorVaneStatus::Timeout;
    AnswerRecorder waiter;
    NorVaneRequestInfo merged = waiter.request(kCode);
    merged.needRetry = false;
    ASSERT_TRUE(send(ending(&got)));
    ASSERT_TRUE(send(merged));
    ASSERT_TRUE(waitUntil([] { return g_calls == 1; }));
    EXPECT_EQ(got, GetParam().status);
    EXPECT_EQ(m_client, nullptr);
    EXPECT_TRUE(g_captureAliveAfterEnd) << "the running callback was destroyed with the client";
    drainPostedEvents();
    EXPECT_EQ(g_calls, 1);
    EXPECT_TRUE(waiter.answers.isEmpty()) << "answered by an ended client";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FirstCaller,
    ::testing::Values(EndCase{"reply", [](KNorvaneDevServer&) {}, NorVaneStatus::Success},
                      EndCase{"failure",
                              [](KNorvaneDevServer& server) {
                                  server.setFault(kCode, KNorvaneDevFault::httpStatus(500).withTimes(-1));
                              },
                              NorVaneStatus::NetworkError},
                      EndCase{"user_changed",
                              [](KNorvaneDevServer& server) {
                                  QObject::connect(&server, &KNorvaneDevServer::requestReceived, &server, [] {
                                      platform::testing::setSignedInUser(QStringLiteral("u2"));
                                  });
                              },
                              NorVaneStatus::DataInvalidate}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(ClientEndedInACallback, MergedRequestsCallbackEndsTheClientSafely)
{
    m_server.setFault(kCode, KNorvaneDevFault::delayed(100));
    AnswerRecorder first, after;
    NorVaneRequestInfo filed = first.request(kCode);
    filed.needRetry = false;
    NorVaneRequestInfo later = after.request(kCode);
    later.needRetry = false;
    ASSERT_TRUE(send(filed));
    ASSERT_TRUE(send(ending()));
    ASSERT_TRUE(send(later));
    ASSERT_TRUE(waitUntil([] { return g_calls == 1; }));
    EXPECT_EQ(m_client, nullptr);
    drainPostedEvents();
    ASSERT_EQ(first.answers.size(), 1);
    EXPECT_EQ(first.answers.first().status, NorVaneStatus::Success);
    EXPECT_TRUE(after.answers.isEmpty()) << "answered by an ended client";
}

} // namespace
