// The suite library's facades of the Norvane handler: they find the module
// through the host's plug-in manager and answer on a later turn, only while
// the receiver lives.

#include "paneltest.h"

#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/plugintesting.h"
#include "vmolite/facades/ambrelfacade.h"

using namespace testsupport;

namespace {

class NorvaneFacade : public PanelTest
{
protected:
    // The callback counts calls and ignores status and items. It writes through `answers`, so the
    // counter must outlive the request. Cache and retry are turned off because either could change
    // the number of posts the tests count.
    NorVaneRequestInfo request(const QString& code, QObject* receiver, int* answers)
    {
        NorVaneRequestInfo info;
        info.code = code;
        info.receiver = receiver;
        info.noCache = true;
        info.needRetry = false;
        info.callback = [answers](NorVaneStatus, const QList<QJsonObject>&) { ++*answers; };
        return info;
    }
};

TEST_F(NorvaneFacade, AnswerComesOnALaterTurnFromTheModulesClient)
{
    writeTip("FAC001", widgetElement());
    QObject receiver;
    int answers = 0;
    ASSERT_TRUE(Ambrel::getNorVaneConfigAsyncV2(request("FAC001", &receiver, &answers)));
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(m_server.postCount(), 1);
}

TEST_F(NorvaneFacade, ReceiverGoneBeforeTheAnswerIsNotCalled)
{
    writeTip("FAC002", widgetElement());
    int answers = 0;
    auto receiver = std::make_unique<QObject>();
    ASSERT_TRUE(Ambrel::getNorVaneConfigAsyncV2(request("FAC002", receiver.get(), &answers)));
    receiver.reset();
    ASSERT_TRUE(waitForPosts(1));
    ASSERT_TRUE(waitUntilQuiet()); // the request ended: its reply came
    EXPECT_EQ(answers, 0);
}

TEST_F(NorvaneFacade, WithoutAReachableModuleNothingIsSent)
{
    struct Case
    {
        const char* name;
        bool manager;
        QString path;
    };
    for (const Case& c :
         {Case{"no plug-in manager", false, QString()}, Case{"relative folder", true, "lib"}}) {
        clearCapturedLog();
        platform::testing::resetPluginControls();
        platform::testing::setPluginManagerAvailable(c.manager);
        platform::testing::setPluginPath("ambrel", c.path);
        QObject receiver;
        int answers = 0;
        EXPECT_FALSE(Ambrel::getNorVaneConfigAsyncV2(request("FAC003", &receiver, &answers))) << c.name;
        Ambrel::collectNorvaneShow("FAC003", {}, ProbabiltyLevelNormal, QString());
        EXPECT_TRUE(
            logContains("[Ambrel::getNorVaneConfigAsyncV2] the module's Norvane handler is not reachable"))
            << c.name;
        EXPECT_TRUE(logContains("[Ambrel::collectNorvaneShow] the module's Norvane handler is not reachable"))
            << c.name;
        drainPostedEvents();
        EXPECT_EQ(answers, 0) << c.name;
    }
    EXPECT_EQ(m_server.postCount(), 0);
}

} // namespace
