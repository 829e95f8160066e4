#include "solvixtest.h"

#include "support/childrole.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/processthreads.h"

#include "core/networkplugin.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

using namespace solvixtest;
using testsupport::LoopbackResponse;
using testsupport::waitUntil;
using Mode = testsupport::LoopbackResponse::Mode;

namespace {

constexpr int kChildProcessTimeoutMs = 60000;

class NetworkLifetimeTest : public SolvixTest
{
};

INetworkManager* g_keptManager = nullptr;

// A process whose manager is still there, with a request in flight, ends. Its exit code tells
// whether a network thread of the plug-in was still there once the application object had gone
// (it would run Qt code while Qt itself ends). The manager is released only then, as one owned
// by a static object would be.
int endWithAnUnreleasedManager()
{
    testsupport::LoopbackHttpServer server;
    if (!server.listen())
        return 2;
    server.setResponse("/hang", LoopbackResponse::fault(Mode::Hang));
    INetworkManager* kept = loadNetworkManager(QString()).release();
    if (!kept)
        return 2;
    g_keptManager = kept;
    kept->sendRequest(kept->createRequest(server.url("/hang"), 2, QString()));
    if (!waitUntil([&] { return server.requests().size() == 1; }))
        return 2;
    // Exit handlers run after main() has returned and the application object with it.
    std::atexit([] {
        const int left = testsupport::threadsNamed("solvix");
        std::fprintf(stderr, "network threads left after the application: %d\n", left);
        std::fflush(stderr);
        g_keptManager->release();
        std::_Exit(left == 0 ? 0 : 3);
    });
    return 0;
}

const testsupport::ChildRole kUnreleasedManager("solvix-unreleased-manager", &endWithAnUnreleasedManager);

TEST_F(NetworkLifetimeTest, NoCompletionAfterTheReceiverDied)
{
    LoopbackResponse slow = LoopbackResponse::answer(200, "late");
    slow.delayMs = 100;
    server.setResponse("/slow", slow);
    server.setResponse("/fast", LoopbackResponse::answer(200, "now"));

    auto doomed = std::make_unique<QObject>();
    Answer lost;
    manager->sendRequest(request("/slow"), doomed.get(), recordInto(lost));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    doomed.reset();
    // Once the slow answer is out, a later exchange ends after it was handled.
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(exchange(request("/fast")).error, NetworkNoError);
    EXPECT_EQ(lost.calls, 0);
}

TEST_F(NetworkLifetimeTest, NullReceiverGetsNoCompletion)
{
    server.setResponse("/x", LoopbackResponse::answer(200));
    Answer lost;
    EXPECT_NE(manager->sendRequest(request("/x"), nullptr, recordInto(lost)), kNoNetworkReply);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1 && server.openConnections() == 0; }));
    EXPECT_EQ(exchange(request("/x")).error, NetworkNoError);
    EXPECT_EQ(lost.calls, 0);
}

// release() aborts what is running: the server sees the connection go, and no
// completion or download callback comes, nor any file.
TEST_F(NetworkLifetimeTest, ReleaseWithWorkInFlightCallsNothingBack)
{
    server.setResponse("/hang", LoopbackResponse::fault(Mode::Hang));
    Answer lost;
    int downloadsFinished = 0;
    manager->setDownloadFinished(&receiver, [&](INetworkDownloadReply*) { ++downloadsFinished; });
    manager->sendRequest(request("/hang"), &receiver, recordInto(lost));
    const QString file = QDir(homePath()).filePath("pending.bin");
    ASSERT_TRUE(manager->startDownload(manager->createDownload(server.url("/hang"), file, QString(), true)));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));

    manager->release();
    manager = nullptr;
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    testsupport::drainPostedEvents();
    EXPECT_EQ(lost.calls, 0);
    EXPECT_EQ(downloadsFinished, 0);
    EXPECT_TRUE(QDir(homePath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(NetworkLifetimeTest, ReleaseNamesRequestsMadeAndNeverSent)
{
    ASSERT_NE(request("/never"), nullptr);
    manager->release();
    manager = nullptr;
    EXPECT_TRUE(testsupport::logContains(QStringLiteral("ended with 1 requests created and never sent")));
}

TEST_F(NetworkLifetimeTest, NoNetworkThreadOutlivesTheApplication)
{
    const testsupport::ChildRun child =
        testsupport::runChildRole("solvix-unreleased-manager", QProcessEnvironment(), kChildProcessTimeoutMs);
    ASSERT_TRUE(child.finished) << child.output.constData();
    EXPECT_EQ(child.exitCode, 0) << child.output.constData();
}

// A caller may end its manager from inside a completion: the answer being
// delivered finishes, the rest is dropped.
TEST_F(NetworkLifetimeTest, ReleaseInsideACompletion)
{
    server.setResponse("/hang", LoopbackResponse::fault(Mode::Hang));
    server.setResponse("/fast", LoopbackResponse::answer(200, "now"));
    Answer pending;
    manager->sendRequest(request("/hang"), &receiver, recordInto(pending));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));

    int calls = 0;
    QByteArray body;
    INetworkManager* ending = manager;
    manager = nullptr;
    ending->sendRequest(ending->createRequest(server.url("/fast"), 2, QString()), &receiver,
                        [&](INetworkReply* reply) {
                            ++calls;
                            ending->release();
                            body = reply->body(); // still valid after release()
                        });
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(body, "now");
    EXPECT_EQ(pending.calls, 0);
}

} // namespace
