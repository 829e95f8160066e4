// The newer service's front: where each answer comes from, its status, the
// memory cache's validity rules, retries, merging, taints and the reports.

#include "servicetest.h"

#include "opsconfig/norvaneservice/configuration.h"
#include "opsconfig/norvaneservice/createconfiguration.h"
#include "opsconfig/norvaneservice/knorvanelocalcache.h"
#include "opsconfig/norvaneservice/netfetcher.h"

#include "support/eventloop.h"

#include "testing/accounttesting.h"
#include "testing/clocktesting.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"

namespace testsupport {
namespace {

using norvaneservice::CreateConfiguration;

// Each test scripts the loopback server, asks the service and checks the status, origin and items
// of what comes back. A request is answered from memory if that holds a valid item for each code,
// else from the database, else by a POST whose plain items are kept in both. Answers are delivered
// by the event loop and rows can be written later still, so tests wait with waitForAnswers, and
// with waitForDatabase before they read rows or end a service whose rows they need. Clock,
// language and signed-in user are shared by the whole process and decide which kept items count as
// valid.
const QString kA = QStringLiteral("CH_A");
const QString kB = QStringLiteral("CH_B");
const QString kC = QStringLiteral("CH_C");

QString title(const ServiceAnswer& answer, const QString& code)
{
    return answer.items.value(code).value(QStringLiteral("title")).toString();
}

class ServiceFrontTest : public ServiceTest
{
protected:
    // The resets sit here because a failed ASSERT leaves a test at once and would skip any at its
    // end. A clock left forward or another language would make items invalid in the tests that
    // follow.
    void TearDown() override
    {
        platform::testing::resetClock();
        platform::testing::setLanguage(QStringLiteral("zh_CN"));
        ServiceTest::TearDown();
    }

    int posts() const { return server.requests(QLatin1String(kActivityPath)).size(); }
};

TEST_F(ServiceFrontTest, NetworkAnswerIsStoredThenServedFromMemoryThenFromTheDatabaseOfANewService)
{
    // The 200 is the code inside the reply's JSON and comes back as the origin; with the default
    // code the origin would be "0".
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "from network")}, 200));

    const ServiceAnswer network = askAndWait({kA});
    EXPECT_EQ(network.status, 0);
    EXPECT_EQ(network.origin, "200");
    EXPECT_EQ(title(network, kA), "from network");
    EXPECT_EQ(network.items.value(kA).value("mk_key").toString(), "mk-CH_A");

    const ServiceAnswer memory = askAndWait({kA});
    EXPECT_EQ(memory.status, 0);
    EXPECT_EQ(memory.origin, "memory_cache");
    EXPECT_EQ(title(memory, kA), "from network");

    // The row must be in the file before the service ends, since the next service starts with
    // empty memory and has only the file to answer from.
    waitForDatabase();
    endService(); // a service made again owns new configurations and reads the same file
    const ServiceAnswer database = askAndWait({kA});
    EXPECT_EQ(database.status, 0);
    EXPECT_EQ(database.origin, "db_cache");
    EXPECT_EQ(title(database, kA), "from network");
    EXPECT_EQ(posts(), 1);

    const QList<CapturedEvent> results = events->named(QStringLiteral("norvane_get_data_result"));
    QStringList types;
    for (const CapturedEvent& event : results)
        types << fieldValue(event, QStringLiteral("type"));
    // There is one report for each answer, in the order asked, naming the source that served it.
    EXPECT_EQ(types, QStringList({"network_request", "memory_cache", "db_cache"}));
}

TEST_F(ServiceFrontTest, AnswerArrivesOnALaterTurnAndEveryAcceptedRequestOnce)
{
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "t")}));
    ASSERT_TRUE(ask({kA}));
    // No event loop has run since ask, so a callback made from inside ask would show here.
    EXPECT_TRUE(answers().isEmpty());
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_TRUE(ask({kA})); // from memory, still later
    EXPECT_EQ(answers().size(), 1);
    ASSERT_TRUE(waitForAnswers(2));
    // Once no request is open and the posted events are drained, a second delivery of either
    // answer would have raised the count above 2.
    ASSERT_TRUE(waitUntilNoRequestOpen());
    drainPostedEvents();
    EXPECT_EQ(answers().size(), 2);
}

TEST_F(ServiceFrontTest, RequestsOfAServiceThatEndsAreDroppedUnanswered)
{
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "t")}));
    ASSERT_EQ(askAndWait({kA}).status, 0);

    // One request waiting for a server that never answers, one answer from memory on its way.
    server.setResponse(QLatin1String(kActivityPath), LoopbackResponse::fault(LoopbackResponse::Mode::Hang));
    ASSERT_TRUE(ask({kB}));
    // CH_A took the first post, so a count of 2 shows that the request for CH_B has reached the
    // server and is truly in flight when the service ends.
    ASSERT_TRUE(waitUntil([&] { return posts() == 2; }));
    ASSERT_TRUE(ask({kA}));
    // No event loop turn lies between the ask above and this call, so the memory answer is still
    // queued.
    endService();

    ASSERT_TRUE(waitUntilNoRequestOpen());
    drainPostedEvents();
    // The one answer is that of the first askAndWait; neither open request added to it.
    EXPECT_EQ(answers().size(), 1);
}

TEST_F(ServiceFrontTest, RequestsWithoutCodesOrAddressAreRefusedAndNeverAnswered)
{
    EXPECT_FALSE(ask({}));
    // Empty codes are dropped before the check, so a list made up of them counts as no codes.
    EXPECT_FALSE(ask({QString(), QString()}));
    // With no address for the domain even a good code is refused, and ask says so by its return
    // value rather than by a later answer.
    platform::testing::setDomainUrl(QStringLiteral("norvane"), QString());
    EXPECT_FALSE(ask({kA}));
    EXPECT_TRUE(waitUntilNoRequestOpen());
    drainPostedEvents();
    EXPECT_TRUE(answers().isEmpty());
    EXPECT_EQ(posts(), 0);
}

// Status 3 stands for an HTTP error reply, 1 for a connection that ended without a reply, and -2
// for a reply that arrived with HTTP 200 but holds no usable item array. Nothing is kept from a
// failure, so each round asks the server afresh for the same code.
TEST_F(ServiceFrontTest, FailedRequestsAnswerTheStatusOfTheirKind)
{
    const struct
    {
        const char* name;
        LoopbackResponse response;
        int status;
    } cases[] = {
        {"server error", LoopbackResponse::answer(500, "oops"), 3},
        {"connection closed", LoopbackResponse::fault(LoopbackResponse::Mode::Close), 1},
        {"not json", LoopbackResponse::answer(200, "<html>"), -2},
        {"empty data", ok({}), -2},
        {"data not an array", LoopbackResponse::answer(200, R"({"code":0,"data":{}})"), -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse(QLatin1String(kActivityPath), c.response);
        const ServiceAnswer answer = askAndWait({kA});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.origin, QString());
        EXPECT_TRUE(answer.items.isEmpty());
    }
    waitForDatabase();
    EXPECT_TRUE(storedRows().isEmpty());
    // The first two cases report an error; the three with HTTP 200 and unusable content do not.
    EXPECT_EQ(events->named(QStringLiteral("norvane_request_error")).size(), 2);
}

TEST_F(ServiceFrontTest, NetworkErrorFallsBackToExpiredRowsOnlyWhenEveryCodeHasOne)
{
    // The items live for one second, so moving the clock an hour on outdates them both in memory
    // and in the database.
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "old a", 1), item(kB, "old b", 1)}));
    ASSERT_EQ(askAndWait({kA, kB}).status, 0);
    waitForDatabase();
    platform::testing::advanceClock(3600 * 1000);
    server.setResponse(QLatin1String(kActivityPath), LoopbackResponse::answer(500, "down"));

    const ServiceAnswer fallback = askAndWait({kA, kB});
    EXPECT_EQ(fallback.status, 0);
    EXPECT_EQ(fallback.origin, "network error happened, return db cache");
    EXPECT_EQ(title(fallback, kA), "old a");
    EXPECT_EQ(title(fallback, kB), "old b");

    // CH_A has an old row but CH_C has none, so the request fails as a whole instead of handing
    // out CH_A alone.
    const ServiceAnswer partial = askAndWait({kA, kC});
    EXPECT_EQ(partial.status, 3);
    EXPECT_TRUE(partial.items.isEmpty());
}

TEST_F(ServiceFrontTest, AnswerForAnotherUserOrLanguageThanNowIsRefused)
{
    LoopbackResponse slow = ok({item(kA, "t")});
    // The delay keeps the reply away long enough for the user or language to change between the
    // ask and its answer.
    slow.delayMs = 300;
    server.setResponse(QLatin1String(kActivityPath), slow);

    ASSERT_TRUE(ask({kA}));
    platform::testing::setSignedInUser(QStringLiteral("u2"));
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(answers().at(0).status, -4);

    // This ask is already made as u2, so the user matches when the reply arrives and the language
    // alone differs.
    ASSERT_TRUE(ask({kA}));
    platform::testing::setLanguage(QStringLiteral("en_US"));
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_EQ(answers().at(1).status, -5);
    EXPECT_TRUE(answers().at(1).items.isEmpty());
}

TEST_F(ServiceFrontTest, MemoryAnswersOnlyWhenEveryCodeIsValidThere)
{
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "a"), item(kB, "b")}));
    ASSERT_EQ(askAndWait({kA, kB}).status, 0);
    waitForDatabase();
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "a2"), item(kB, "b2"), item(kC, "c2")}));

    const ServiceAnswer three = askAndWait({kA, kB, kC});
    // CH_A and CH_B are valid in memory, but CH_C is not there, so memory answers none of them.
    EXPECT_EQ(three.origin, "0");
    EXPECT_EQ(three.items.keys(), QStringList({kA, kB, kC}));
    ASSERT_EQ(posts(), 2);
    // The post names all three codes, not just the missing one, so the answer comes from a single
    // source.
    EXPECT_TRUE(server.requests(QLatin1String(kActivityPath)).at(1).query.contains("codes=CH_A,CH_B,CH_C"));
}

// A line costs more than a memory answer: a hit writes one, naming its codes; a request that goes on
// says how much memory had and which codes it asks for.
TEST_F(ServiceFrontTest, MemoryHitWritesOneLineAndARequestThatGoesOnTwo)
{
    const QString front = QStringLiteral("norvaneservice::KNorvaneServiceImp::");
    // Each line is cut after the class prefix, so whatever the log puts before it does not enter
    // the comparison.
    const auto frontLines = [this, &front] {
        QStringList lines;
        for (const QString& line : logText().split(QLatin1Char('\n'))) {
            const int at = line.indexOf(front);
            if (at >= 0)
                lines << line.mid(at + front.size());
        }
        return lines;
    };
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "a"), item(kB, "b")}));

    ASSERT_EQ(askAndWait({kA, kB}).origin, "0");
    EXPECT_EQ(frontLines(), QStringList({"PeekMemoryData hit 0/2 memory cache codes CH_A,CH_B",
                                         "GetConfigAsync CH_A-CH_B"}));
    ASSERT_EQ(askAndWait({kA, kB}).origin, "memory_cache");
    // The first two lines belong to the request before; the hit must have added exactly one.
    EXPECT_EQ(frontLines().mid(2), QStringList({"GetConfigAsync CH_A-CH_B hit cache"}));
}

TEST_F(ServiceFrontTest, MemoryItemsExpireAndBelongToTheirUserAndLanguage)
{
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "a", 60)}));
    ASSERT_EQ(askAndWait({kA}).status, 0);
    waitForDatabase();
    norvaneservice::KNorvaneLocalCache* cache = service().localCache();
    ASSERT_TRUE(cache->get(kA).has_value());

    // The item lives for 60 seconds and the steps add up: 59 is still valid, 59 + 2 = 61 is not.
    platform::testing::advanceClock(59 * 1000);
    EXPECT_TRUE(cache->get(kA).has_value());
    platform::testing::advanceClock(2 * 1000); // one second past its expiry
    EXPECT_FALSE(cache->get(kA).has_value());
    // With the clock back the same entry must be valid again, as the checks below rely on it. A
    // failed get judges the entry and leaves it in place; the same holds for a wrong user or
    // language.
    platform::testing::resetClock();

    platform::testing::setSignedInUser(QStringLiteral("u2"));
    EXPECT_FALSE(cache->get(kA).has_value());
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    EXPECT_TRUE(cache->get(kA).has_value());
    platform::testing::setLanguage(QStringLiteral("en_US"));
    EXPECT_FALSE(cache->get(kA).has_value());
    platform::testing::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_TRUE(cache->get(kA).has_value());

    // After expiry the request goes out again.
    platform::testing::advanceClock(61 * 1000);
    // At 61 seconds the stored row is out of date as well, so neither memory nor the database can
    // answer.
    EXPECT_EQ(askAndWait({kA}).origin, "0");
    EXPECT_EQ(posts(), 2);
}

TEST_F(ServiceFrontTest, RetryAfterIsHonouredThreeTimesThenTheFailureIsAnswered)
{
    server.setResponse(QLatin1String(kActivityPath),
                       LoopbackResponse::answer(429, "slow down", {{"Retry-After", "1"}}));
    ASSERT_TRUE(ask({kA}));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_TRUE(waitUntilNoRequestOpen());
    drainPostedEvents();

    ASSERT_EQ(answers().size(), 1);
    EXPECT_EQ(answers().first().status, 3);
    const QList<LoopbackRequest> sent = server.requests(QLatin1String(kActivityPath));
    // One first post and three retries make 4; the fourth 429 is no longer retried but answered as
    // status 3.
    ASSERT_EQ(sent.size(), 4);
    // The server asked for one second; 900 ms leaves some slack for timers and for the measured
    // arrival times.
    for (int i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i].receivedAtMs - sent[i - 1].receivedAtMs, 900) << "retry " << i;
}

TEST_F(ServiceFrontTest, RetryThatCannotBeSentStillEndsTheRequest)
{
    server.setResponse(QLatin1String(kActivityPath),
                       LoopbackResponse::answer(429, "slow down", {{"Retry-After", "1"}}));
    ASSERT_TRUE(ask({kA}));
    // The failure has come back and the retry waits for its delay.
    ASSERT_TRUE(waitUntil([&] { return !events->named(QStringLiteral("norvane_request_error")).isEmpty(); }));
    // Before the retry is due the fetcher goes, and no network plug-in is found for a new one.
    norvaneservice::Configuration* config = CreateConfiguration(&service(), {kA});
    // Requests for ordinary codes share one configuration, so this is the fetcher that the waiting
    // retry would have used.
    delete config->fetcher();
    platform::testing::setPluginFolder(homePath());
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_TRUE(waitUntilNoRequestOpen());
    drainPostedEvents();
    ASSERT_EQ(answers().size(), 1);
    // The caller gets the status of the 429 that did come back, not one for the retry that could
    // not start.
    EXPECT_EQ(answers().first().status, 3);
    EXPECT_EQ(posts(), 1);
    platform::testing::setPluginFolder(QString());
}

TEST_F(ServiceFrontTest, IdenticalRequestsShareOnePostAndEveryWaiterIsAnswered)
{
    LoopbackResponse slow = ok({item(kA, "shared")});
    // The first request must still be open when the next two are made, or memory would answer them
    // and nothing would be merged.
    slow.delayMs = 200;
    server.setResponse(QLatin1String(kActivityPath), slow);
    NorvaneServiceParams other;
    other.filters.insert(QStringLiteral("only"), QStringLiteral("second"));
    ASSERT_TRUE(ask({kA}));
    // Different filters do not keep this request apart: it joins the open one by its codes, and
    // its filters are never sent.
    ASSERT_TRUE(ask({kA}, other));
    ASSERT_TRUE(ask({kA}));
    ASSERT_TRUE(waitForAnswers(3));
    ASSERT_TRUE(waitUntilNoRequestOpen());
    drainPostedEvents();

    EXPECT_EQ(posts(), 1);
    EXPECT_FALSE(server.requests().first().body.contains("second"));
    ASSERT_EQ(answers().size(), 3);
    for (const ServiceAnswer& answer : answers()) {
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(title(answer, kA), "shared");
    }
    const QList<CapturedEvent> merged = events->named(QStringLiteral("norvane_request_pending"));
    // The second and third requests are reported as merged; the first, which sent the post, is
    // not.
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(fieldValue(merged.first(), QStringLiteral("requst_elapse")), "0");
    EXPECT_TRUE(fieldValue(merged.first(), QStringLiteral("backend")).isNull());
}

TEST_F(ServiceFrontTest, TaintsOfAnAnswerRemoveTheirChannelsFromMemory)
{
    server.setResponse(QLatin1String(kActivityPath), ok({item(kB, "b")}));
    ASSERT_EQ(askAndWait({kB}).status, 0);
    ASSERT_TRUE(service().localCache()->get(kB).has_value());

    QJsonObject tainting = item(kA, "a");
    tainting.insert(QStringLiteral("taints"), QJsonArray{QJsonObject{{QStringLiteral("channel_code"), kB},
                                                                     {QStringLiteral("version"), 2}}});
    server.setResponse(QLatin1String(kActivityPath), ok({tainting}));
    ASSERT_EQ(askAndWait({kA}).status, 0);

    // This asks stored and not get, because get also comes back empty for an entry that is held
    // but not valid now.
    EXPECT_FALSE(service().localCache()->stored(kB).has_value());
    EXPECT_TRUE(service().localCache()->get(kA).has_value());
    waitForDatabase();
    // The taint marks the CH_B row dirty and gives it version 2 without deleting it; CH_A, which
    // carried the taint, stays clean at version 0.
    EXPECT_EQ(dump(QStringLiteral("SELECT channel, dirty, version FROM norvaneOp ORDER BY channel")),
              QStringList({"CH_A|0|0", "CH_B|1|2"}));
    // A dirty row is no hit, so the request goes out. The scripted reply still holds only CH_A,
    // which is why nothing but the origin is checked.
    EXPECT_EQ(askAndWait({kB}).origin, "0");
}

TEST_F(ServiceFrontTest, ItemWithCdnContentIsAnsweredAndKeptInMemoryButNotStored)
{
    QJsonObject cdnItem = item(kB, "placeholder");
    cdnItem.insert(QStringLiteral("cdn_url"), server.url(QStringLiteral("/cdn/b.json")).toString());
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "a"), cdnItem}));

    const ServiceAnswer answer = askAndWait({kA, kB});
    EXPECT_EQ(answer.status, 0);
    // The item is handed out with the content that came in the reply; its cdn_url is not followed
    // on this path.
    EXPECT_EQ(title(answer, kB), "placeholder");
    ASSERT_EQ(posts(), 1);
    waitForDatabase();
    // The one row is that of CH_A. A row for CH_B would let a later service answer with the
    // placeholder.
    EXPECT_EQ(storedRows().size(), 1);
    EXPECT_TRUE(server.requests(QStringLiteral("/cdn/b.json")).isEmpty());

    // Asked again in this process, both come from memory.
    const ServiceAnswer again = askAndWait({kB, kA});
    // The codes are asked in reverse order here, which makes no difference to memory, as each is
    // looked up by itself.
    EXPECT_EQ(again.origin, "memory_cache");
    EXPECT_EQ(title(again, kB), "placeholder");
    EXPECT_EQ(posts(), 1);
}

TEST_F(ServiceFrontTest, GetConfigAnswersFromMemoryOrDatabaseElseTheDefault)
{
    const QJsonObject fallback{{QStringLiteral("default"), true}};
    EXPECT_EQ(service().GetConfig(QString(), fallback), fallback);
    EXPECT_EQ(service().GetConfig(kA, fallback), fallback);
    // GetConfig returns at once and sends nothing, even when it has only the default to give.
    EXPECT_EQ(posts(), 0);

    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "stored")}));
    ASSERT_EQ(askAndWait({kA}).status, 0);
    EXPECT_EQ(service().GetConfig(kA, fallback).value("title").toString(), "stored");

    waitForDatabase();
    endService();
    // This must come before the next GetConfig: it shows that the new service's memory is empty,
    // so that the item found there can only have come from the database.
    EXPECT_FALSE(service().localCache()->stored(kA).has_value());
    EXPECT_EQ(service().GetConfig(kA, fallback).value("title").toString(), "stored");
    // A row found in the database is also put into memory, which serves later calls.
    EXPECT_TRUE(service().localCache()->get(kA).has_value());
}

TEST_F(ServiceFrontTest, ShowAndClickReportTheItemsReportFieldsWithTheCallersOnTop)
{
    QJsonObject reported = item(kA, "a");
    reported.insert(QStringLiteral("name"), QStringLiteral("spring"));
    reported.insert(QStringLiteral("ab_group"), QStringLiteral("B"));
    server.setResponse(QLatin1String(kActivityPath), ok({reported}));

    service().ShowCollect(kA, {}); // nothing cached yet: nothing reported
    EXPECT_TRUE(events->named(QStringLiteral("norvane_show")).isEmpty());
    ASSERT_EQ(askAndWait({kA}).status, 0);

    // Both the item ("B") and the caller ("mine") set ab_group, and the caller's value wins.
    service().ShowCollect(kA, {{QStringLiteral("ab_group"), QStringLiteral("mine")}});
    service().ClickCollect(kA, QString(), {});
    service().ClickCollect(kA, QStringLiteral("ok"), {{QStringLiteral("pos"), QStringLiteral("top")}});

    const QList<CapturedEvent> shows = events->named(QStringLiteral("norvane_show"));
    const QList<CapturedEvent> clicks = events->named(QStringLiteral("norvane_click"));
    ASSERT_EQ(shows.size(), 1);
    ASSERT_EQ(clicks.size(), 2);
    // The item's fields are reported under other names, such as name as activity_name, and
    // hasExactFields also rejects any extra field.
    EXPECT_TRUE(hasExactFields(shows.first(), {{"ab_group", "mine"},
                                               {"activity_id", "id-CH_A"},
                                               {"activity_name", "spring"},
                                               {"channel_code", "CH_A"},
                                               {"material_id", "m-CH_A"},
                                               {"mk_key", "mk-CH_A"}}));
    EXPECT_EQ(shows.first().first, 1u);
    // An empty button name leaves the field out altogether instead of sending it empty.
    EXPECT_TRUE(fieldValue(clicks.at(0), QStringLiteral("button_name")).isNull());
    EXPECT_EQ(fieldValue(clicks.at(1), QStringLiteral("button_name")), "ok");
    EXPECT_EQ(fieldValue(clicks.at(1), QStringLiteral("pos")), "top");
}

TEST_F(ServiceFrontTest, PreRequestCodeUsesItsOwnConfiguration)
{
    auto* channels = dynamic_cast<QObject*>(CreateConfiguration(&service(), {kA}));
    // One "preqeust" anywhere in the list selects the pre-request configuration, even next to an
    // ordinary code.
    auto* prerequest = dynamic_cast<QObject*>(CreateConfiguration(&service(), {kA, "preqeust"}));
    ASSERT_NE(channels, nullptr);
    ASSERT_NE(prerequest, nullptr);
    EXPECT_NE(channels, prerequest);
    // Configurations are not made per code: CH_B gets the very object that CH_A got. That is what
    // lets requests share a fetcher.
    EXPECT_EQ(dynamic_cast<QObject*>(CreateConfiguration(&service(), {kB})), channels);
    EXPECT_EQ(dynamic_cast<QObject*>(CreateConfiguration(&service(), {"preqeust"})), prerequest);
    // The match is exact, so a capital letter makes it an ordinary code.
    EXPECT_NE(dynamic_cast<QObject*>(CreateConfiguration(&service(), {"Preqeust"})), prerequest);

    auto* pre = dynamic_cast<norvaneservice::Configuration*>(prerequest);
    auto* ch = dynamic_cast<norvaneservice::Configuration*>(channels);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    EXPECT_EQ(ch->url(), base + "/hvk/exec/api/market/activity");
    EXPECT_EQ(ch->timeout(), 3000);
    EXPECT_EQ(pre->url(), base + "/hvk/exec/api/fetch");
    EXPECT_EQ(pre->timeout(), 6000);
    // The service is the QObject parent and deletes the configuration with itself, so a pointer
    // from CreateConfiguration must not be used after endService.
    EXPECT_EQ(prerequest->parent(), &service());
}

} // namespace
} // namespace testsupport
