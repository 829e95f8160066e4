// The pre-request: scheduled in the suite's main applications once start-up
// is done, run by the holder of its lock, its CDN items merged and stored,
// and the next pass held back until the earliest stored item expires.

#include "servicetest.h"

#include "opsconfig/norvaneservice/prerequest.h"
#include "opsconfig/norvaneservice/timerschedule.h"

#include "support/eventloop.h"
#include "support/otherprocesslock.h"

#include "qlx/kpluginssettings.h"
#include "qlx/kprocesslockinstance.h"
#include "qlx/qlxclock.h"
#include "testing/threadtimingtesting.h"

#include <QCoreApplication>

namespace testsupport {
namespace {

using norvaneservice::PreRequest;
using norvaneservice::TimerSchedule;

const char kCdnPath[] = "/cdn/CH_CDN.json";

class PreRequestTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_appName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("orvia"));
    }
    void TearDown() override
    {
        ServiceTest::TearDown();
        QCoreApplication::setApplicationName(m_appName);
    }

    // A pass answered with a plain item and one whose content lies on the "CDN".
    void scriptPass()
    {
        QJsonObject cdnItem = item(QStringLiteral("CH_CDN"), QStringLiteral("placeholder"), 3600, {"sku"});
        cdnItem.insert(QStringLiteral("cdn_url"), server.url(QLatin1String(kCdnPath)).toString());
        server.setResponse(QLatin1String(kFetchPath),
                           ok({item(QStringLiteral("CH_PLAIN"), QStringLiteral("plain"), 600), cdnItem}, 7));
        server.setResponse(QLatin1String(kCdnPath),
                           LoopbackResponse::answer(200, R"({"from_cdn":true,"id":"m9","style_id":"st9",)"
                                                         R"("element":{"title":"from cdn"}})"));
    }

    // Starts the service's schedule with no first delay.
    void startSchedule()
    {
        platform::testing::finishThreadTiming();
        service().timerSchedule()->setDelays(0, TimerSchedule::kIntervalMs);
    }

    static qint64 storedAge() { return PreRequest::minimizedAge(); }
    static void setStoredAge(qint64 age)
    {
        qlx::KPluginsSettings settings;
        settings.setValue(QStringLiteral("norvaneservice/prequest_minimized_age"), age);
    }

    int fetches() const { return server.requests(QLatin1String(kFetchPath)).size(); }

private:
    QString m_appName;
};

TEST_F(PreRequestTest, ScheduledPassStoresItemsWithTheirCdnContentAndRecordsTheEarliestExpiry)
{
    scriptPass();
    service();
    EXPECT_FALSE(service().timerSchedule()->isActive()); // start-up not finished yet
    startSchedule();
    ASSERT_TRUE(waitUntil([&] { return !server.requests(QLatin1String(kCdnPath)).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] {
        waitForDatabase({QStringLiteral("preqeust")});
        return storedRows().size() == 2;
    }));

    const LoopbackRequest pass = server.requests(QLatin1String(kFetchPath)).first();
    EXPECT_TRUE(pass.query.contains(QStringLiteral("codes=preqeust")));
    EXPECT_TRUE(pass.body.contains(R"("channel_code":"preqeust")"));
    EXPECT_EQ(
        dump(QStringLiteral("SELECT channel, response, last_code, listen_change, "
                            "json_extract(extra_data, '$.material_id') FROM norvaneOp ORDER BY channel")),
        QStringList({R"(CH_CDN|{"title":"from cdn"}|7|sku|m9)",
                     R"(CH_PLAIN|{"mk_key":"mk-CH_PLAIN","title":"plain"}|7||m-CH_PLAIN)"}));
    const qint64 now = qlx::currentMSecsSinceEpoch() / 1000;
    EXPECT_NEAR(double(storedAge()), double(now + 600), 5);
    EXPECT_EQ(service().timerSchedule()->remainingMs() > TimerSchedule::kIntervalMs - 60000, true);

    // Any process's request is now answered from the database, with the CDN content.
    const ServiceAnswer answer = askAndWait({QStringLiteral("CH_CDN")});
    EXPECT_EQ(answer.origin, "db_cache");
    EXPECT_EQ(answer.items.value("CH_CDN").value("title").toString(), "from cdn");
}

TEST_F(PreRequestTest, FailedCdnFetchStoresNothingOfItsItemAndIsReported)
{
    scriptPass();
    server.setResponse(QLatin1String(kCdnPath), LoopbackResponse::answer(503, "busy"));
    startSchedule();
    ASSERT_TRUE(waitUntil([&] { return !events->named(QStringLiteral("norvane_request_error")).isEmpty(); }));
    waitForDatabase({QStringLiteral("preqeust")});

    EXPECT_EQ(dump(QStringLiteral("SELECT channel FROM norvaneOp")), QStringList({"CH_PLAIN"}));
    const CapturedEvent error = events->named(QStringLiteral("norvane_request_error")).first();
    EXPECT_EQ(fieldValue(error, QStringLiteral("code")),
              QStringLiteral("http://127.0.0.1:%1/hvk/exec/api/fetch").arg(server.port()));
    EXPECT_EQ(fieldValue(error, QStringLiteral("respcode")), "503");
}

TEST_F(PreRequestTest, OnlyTheSuitesMainApplicationsScheduleIt)
{
    for (const char* name : {"orvia", "zq", "qpd", "orviaoffice", "pdf", "Orvia", "other"}) {
        SCOPED_TRACE(name);
        QCoreApplication::setApplicationName(QLatin1String(name));
        platform::testing::finishThreadTiming();
        norvaneservice::KNorvaneServiceImp fresh;
        const bool main = QByteArray(name) != "Orvia" && QByteArray(name) != "other";
        EXPECT_EQ(fresh.timerSchedule()->isActive(), main);
        if (main) {
            EXPECT_GT(fresh.timerSchedule()->remainingMs(), TimerSchedule::kFirstDelayMs - 5000);
        }
        platform::testing::resetThreadTiming();
    }
}

TEST_F(PreRequestTest, StartUpStateStartsTheSchedule)
{
    service();
    platform::testing::reachThreadTimingState(1); // the office suite's state, not this application's
    drainPostedEvents();
    EXPECT_FALSE(service().timerSchedule()->isActive());
    platform::testing::reachThreadTimingState(4);
    ASSERT_TRUE(waitUntil([&] { return service().timerSchedule()->isActive(); }));
}

TEST_F(PreRequestTest, NoPassBeforeTheStoredItemsExpire)
{
    scriptPass();
    setStoredAge(qlx::currentMSecsSinceEpoch() / 1000 + 3600);
    startSchedule();
    // The pass decided not to run: nothing is sent after that.
    ASSERT_TRUE(waitUntil([&] {
        return logHas(3, QStringLiteral("norvaneservice::PreRequest::canRequest"),
                      QStringLiteral("prequest do nothing, because no prequst data is out of date"));
    }));
    drainPostedEvents();
    EXPECT_EQ(fetches(), 0);

    // Held as 64 bits: a far expiry stays far.
    setStoredAge(qint64(5000000000));
    EXPECT_EQ(storedAge(), qint64(5000000000));
}

TEST_F(PreRequestTest, AnotherProcessHoldingTheLockRunsThePassesInstead)
{
    OtherProcessLock holder;
    if (!holder.available())
        GTEST_SKIP() << "flock(1) is not installed";
    const QString lock = KProcessLockInstance::lockFilePath(QLatin1String(PreRequest::kLockName));
    ASSERT_TRUE(holder.hold(lock));
    scriptPass();
    startSchedule();
    // The first pass was due at once; the schedule waits for the next one once it has run.
    ASSERT_TRUE(
        waitUntil([&] { return service().timerSchedule()->remainingMs() > TimerSchedule::kFirstDelayMs; }));
    drainPostedEvents();
    EXPECT_EQ(fetches(), 0);
    EXPECT_EQ(service().preRequest(), nullptr);

    // Once free, the next pass takes the lock and keeps it for the service's life.
    holder.release();
    ASSERT_TRUE(holder.waitUntilReleased());
    service().runPreRequest();
    ASSERT_TRUE(waitUntil([&] { return fetches() == 1; }));
    PreRequest* kept = service().preRequest();
    ASSERT_NE(kept, nullptr);
    // The pass has ended once it recorded its age; the next one may run at once.
    ASSERT_TRUE(waitUntil([&] { return storedAge() > 0; }));
    setStoredAge(0);
    service().runPreRequest();
    ASSERT_TRUE(waitUntil([&] { return fetches() == 2; }));
    EXPECT_EQ(service().preRequest(), kept);
    EXPECT_FALSE(holder.freeForAnotherProcess(lock));
    endService();
    EXPECT_TRUE(holder.freeForAnotherProcess(lock));
}

TEST_F(PreRequestTest, FailedPassIsRetriedAsAskedAndThenRecordsNoAge)
{
    server.queueResponse(QLatin1String(kFetchPath),
                         LoopbackResponse::answer(429, "", {{"Retry-After", "1"}}));
    server.setResponse(QLatin1String(kFetchPath), LoopbackResponse::answer(500, "down"));
    setStoredAge(1); // long past: the pass runs, and its end shows as a new value
    startSchedule();
    // The pass ends by recording its age: nothing is sent after that.
    ASSERT_TRUE(waitUntil([&] { return fetches() == 2 && storedAge() == 0; }, kAnswerWaitMs));
    drainPostedEvents();
    EXPECT_EQ(fetches(), 2);
    waitForDatabase({QStringLiteral("preqeust")});
    EXPECT_TRUE(storedRows().isEmpty());
}

// A taint in a pass's answer says what this process and the database hold of
// its channel is out of date: the next ask goes to the service.
TEST_F(PreRequestTest, TaintsOfAPassOutdateTheirChannelInMemoryAndInTheDatabase)
{
    const QString outdated = QStringLiteral("CH_OLD");
    server.setResponse(QLatin1String(kActivityPath), ok({item(outdated, QStringLiteral("old"))}));
    ASSERT_EQ(askAndWait({outdated}).status, 0);
    ASSERT_EQ(askAndWait({outdated}).origin, "memory_cache");

    QJsonObject tainting = item(QStringLiteral("CH_PLAIN"), QStringLiteral("plain"));
    tainting.insert(
        QStringLiteral("taints"),
        QJsonArray{QJsonObject{{QStringLiteral("channel_code"), outdated}, {QStringLiteral("version"), 2}}});
    server.setResponse(QLatin1String(kFetchPath), ok({tainting}));
    service().runPreRequest();
    // The pass has ended once it recorded its age.
    ASSERT_TRUE(waitUntil([&] { return storedAge() > 0; }));
    waitForDatabase();
    waitForDatabase({QStringLiteral("preqeust")});
    EXPECT_EQ(dump(QStringLiteral("SELECT channel, dirty, version FROM norvaneOp ORDER BY channel")),
              QStringList({"CH_OLD|1|2", "CH_PLAIN|0|0"}));

    const int posts = server.requests(QLatin1String(kActivityPath)).size();
    const ServiceAnswer again = askAndWait({outdated});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.origin, "0") << "answered from what the taint outdated";
    EXPECT_EQ(server.requests(QLatin1String(kActivityPath)).size(), posts + 1);
}

} // namespace
} // namespace testsupport
