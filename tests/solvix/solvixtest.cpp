/*
 * Gives each test a listening server and a manager from the plug-in, and turns the asynchronous
 * send into a blocking call. exchange() sends with the fixture's receiver, recordInto() fills the
 * Answer from the reply, and the wait ends once a call is counted.
 */
#include "solvixtest.h"

#include "support/eventloop.h"

#include "core/networkplugin.h"
#include "testing/solvixtesting.h"

#include <QCoreApplication>
#include <QThread>

namespace solvixtest {

void SolvixTest::SetUp()
{
    AmbrelTest::SetUp();
    ASSERT_TRUE(server.listen());
    manager = createManager();
    ASSERT_NE(manager, nullptr);
}

void SolvixTest::TearDown()
{
    // A test that released the manager itself sets it to null, which prevents a second release.
    if (manager)
        manager->release();
    platform::testing::setNetworkDefaultTimeout(0);
    platform::testing::setNetworkBodyLimit(0);
    AmbrelTest::TearDown();
}

INetworkManager* SolvixTest::createManager(const QString& name)
{
    return loadNetworkManager(name).release();
}

std::function<void(INetworkReply*)> SolvixTest::recordInto(Answer& answer)
{
    // Held by reference, so the Answer must outlive any completion still to come. Calls are
    // counted, not flagged, so a repeated completion shows.
    return [&answer](INetworkReply* reply) {
        ++answer.calls;
        answer.onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        answer.error = reply->error();
        answer.httpStatus = reply->httpStatus();
        answer.headers = reply->headers();
        answer.body = reply->body();
        answer.handle = reply->handle();
        if (reply->request())
            answer.properties = reply->request()->properties();
    };
}

Answer SolvixTest::exchange(INetworkRequest* request)
{
    Answer answer;
    answer.sent = manager->sendRequest(request, &receiver, recordInto(answer));
    EXPECT_NE(answer.sent, kNoNetworkReply);
    EXPECT_TRUE(testsupport::waitUntil([&] { return answer.calls > 0; }));
    return answer;
}

INetworkRequest* SolvixTest::request(const QString& path, int method)
{
    INetworkRequest* created = manager->createRequest(server.url(path), method, QString());
    EXPECT_NE(created, nullptr) << path.toStdString();
    return created;
}

} // namespace solvixtest
