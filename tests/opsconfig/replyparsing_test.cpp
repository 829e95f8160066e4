// How replies become answers: configuration objects, what is cached, and unusable replies.

#include "opsconfigtest.h"

#include "support/eventloop.h"
#include "support/logcapture.h"

#include "qlx/kpluginssettings.h"
#include "testing/accounttesting.h"
#include "testing/clocktesting.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace testsupport;

namespace {

// Feeds whole replies to the client, from a fixture file or a scripted fault, and checks the
// objects delivered, the events reported and what is stored. The POST count is the probe for
// caching: if a second fetch leaves it unchanged, the answer came from the cache, and if it rises,
// the stored answer was stale or was never kept. Expiry tests fix the clock, step it to the last
// valid second and then one second past it. Replies without a usable data array must stay distinct
// from an empty but valid one.
const QString kCode = QStringLiteral("AMBR01");

// The reply replaces the fixture for one request unless withTimes() says otherwise; after that the
// server answers from the fixture again.
KNorvaneDevFault replyWith(const QJsonObject& root)
{
    return KNorvaneDevFault::httpStatus(200).withJsonBody(root);
}

// The usual envelope around several items. Tests that need an odd code or a missing msg build the
// root object themselves.
QJsonObject reply(const QJsonArray& items)
{
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QStringLiteral("ok")},
                       {QStringLiteral("data"), items}};
}

class ReplyParsing : public OpsConfigTest
{
};

TEST_F(ReplyParsing, FirstMaterialElementIsDeliveredWithItsChannelKeys)
{
    // rec_id goes in as a number here and is expected as the text "123" in the delivered object.
    QJsonObject whole =
        item(kCode, {{QStringLiteral("rec_id"), 123}, {QStringLiteral("rec_sign"), QStringLiteral("g1")}});
    // A member outside the element, checked only through rawDataItem below.
    whole.insert(QStringLiteral("listen_change"), QJsonArray{QStringLiteral("sku")});
    writeFixture(kCode, whole);

    const ReceivedAnswer answer = fetch(kCode);
    ASSERT_EQ(answer.status, NorVaneStatus::Success);
    ASSERT_EQ(answer.objects.size(), 1);
    const QJsonObject object = answer.objects.first();
    EXPECT_EQ(object.value(QStringLiteral("type")), QStringLiteral("toast"));
    EXPECT_EQ(object.value(QStringLiteral("title")), QStringLiteral("title of AMBR01"));
    EXPECT_EQ(object.value(QStringLiteral("channel_code")), kCode);
    EXPECT_EQ(object.value(QStringLiteral("mk_key")), QStringLiteral("mk-AMBR01"));
    EXPECT_EQ(object.value(QStringLiteral("rec_id")), QStringLiteral("123"));
    EXPECT_EQ(object.value(QStringLiteral("rec_sign")), QStringLiteral("g1"));
    // The raw copy must equal the item as it was sent, with rec_id still a number, so the
    // conversion to text must not change it.
    EXPECT_EQ(object.value(QStringLiteral("rawDataItem")).toObject(), whole);

    const auto results = eventsWith(m_events.events(), QStringLiteral("norvane_get_data_result"),
                                    QStringLiteral("type"), QStringLiteral("fromrequest"));
    ASSERT_EQ(results.size(), 1);
    // The elapsed time differs from run to run, so the expected value is taken from the event
    // itself; the other fields are fixed.
    EXPECT_TRUE(hasExactFields(
        results.first(), {{QStringLiteral("backend"), QStringLiteral("solvix")},
                          {QStringLiteral("code"), kCode},
                          {QStringLiteral("type"), QStringLiteral("fromrequest")},
                          {QStringLiteral("elapse"), fieldValue(results.first(), QStringLiteral("elapse"))},
                          {QStringLiteral("respcode"), QStringLiteral("0")},
                          {QStringLiteral("mk_key"), QStringLiteral("mk-AMBR01")}}));
    EXPECT_EQ(results.first().first, 100u);

    qlx::KPluginsSettings settings;
    // The stored text begins with the reply's code and msg, separated by a tab: 0 and "ok" give
    // "0\tok".
    EXPECT_TRUE(settings.value(QStringLiteral("norvane/AMBR01/response"))
                    .toString()
                    .startsWith(QStringLiteral("0\tok")));

    // Answered again from the cache: no second request.
    const ReceivedAnswer again = fetch(kCode);
    EXPECT_EQ(again.status, NorVaneStatus::Success);
    EXPECT_EQ(again.objects, answer.objects);
    EXPECT_EQ(m_server.postCount(), 1);
}

TEST_F(ReplyParsing, ItemsWithoutMaterialGiveNoObjectAndOrderIsKept)
{
    QJsonObject bare = item(QStringLiteral("AMBR02"));
    // An empty material array leaves no element to deliver for this item.
    bare.insert(QStringLiteral("config"), QJsonObject{{QStringLiteral("material"), QJsonArray()}});
    // The codes run 03, 02, 01, so a result sorted by code would fail. The bare item sits in the
    // middle to show that it leaves no empty object between its neighbours.
    m_server.setFault(
        kCode, replyWith(reply({item(QStringLiteral("AMBR03")), bare, item(QStringLiteral("AMBR01"))})));

    const ReceivedAnswer answer = fetch(kCode);
    ASSERT_EQ(answer.status, NorVaneStatus::Success);
    ASSERT_EQ(answer.objects.size(), 2);
    EXPECT_EQ(answer.objects.at(0).value(QStringLiteral("channel_code")), QStringLiteral("AMBR03"));
    EXPECT_EQ(answer.objects.at(1).value(QStringLiteral("channel_code")), QStringLiteral("AMBR01"));
    // Every channel of the reply is reported, also the one without material.
    EXPECT_EQ(eventsWith(m_events.events(), QStringLiteral("norvane_get_data_result"), QStringLiteral("type"),
                         QStringLiteral("fromrequest"))
                  .size(),
              3);
}

TEST_F(ReplyParsing, EmptyDataArrayIsASuccessWithoutObjectsAndIsCached)
{
    // The code is 5 and msg is absent, yet the answer counts as a success: the data array decides,
    // not the code.
    m_server.setFault(kCode,
                      replyWith({{QStringLiteral("code"), 5}, {QStringLiteral("data"), QJsonArray()}}));
    const ReceivedAnswer answer = fetch(kCode);
    EXPECT_EQ(answer.status, NorVaneStatus::Success);
    EXPECT_TRUE(answer.objects.isEmpty());
    EXPECT_EQ(fetch(kCode).status, NorVaneStatus::Success);
    // The empty list was kept as a real answer, so the second fetch sent nothing.
    EXPECT_EQ(m_server.postCount(), 1);
}

TEST_F(ReplyParsing, AtMostTwentyOneResultEventsPerReply)
{
    QJsonArray items;
    // Gives 25 items with codes from AMBX00 to AMBX24.
    for (int i = 0; i < 25; ++i)
        items.append(item(QStringLiteral("AMBX%1").arg(i, 2, 10, QLatin1Char('0'))));
    m_server.setFault(kCode, replyWith(reply(items)));
    const ReceivedAnswer answer = fetch(kCode);
    // The limit applies to the events only: all 25 objects are delivered, but 21 are reported.
    EXPECT_EQ(answer.objects.size(), 25);
    EXPECT_EQ(eventsWith(m_events.events(), QStringLiteral("norvane_get_data_result"), QStringLiteral("type"),
                         QStringLiteral("fromrequest"))
                  .size(),
              21);
}

TEST_F(ReplyParsing, MaxAgeOfTheLastItemThatHasItSetsTheExpiry)
{
    platform::testing::setCurrentDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0)));
    QJsonObject first = item(QStringLiteral("AMBR01"));
    // Were the first value used, the answer would last 900 seconds and the second POST below would
    // not happen.
    first.insert(QStringLiteral("max_age_sec"), 900);
    QJsonObject second = item(QStringLiteral("AMBR02"));
    second.insert(QStringLiteral("max_age_sec"), 60);
    // This item has no max_age_sec and must not bring back the default of ten minutes; the 60
    // seconds of the second item stay in force.
    QJsonObject third = item(QStringLiteral("AMBR03"));
    // The fault is repeated because the fetch after expiry must get the same three items.
    m_server.setFault(kCode, replyWith(reply({first, second, third})).withTimes(-1));

    ASSERT_EQ(fetch(kCode).status, NorVaneStatus::Success);
    // The clock now reads 12:01:00, exactly the expiry, which still counts as valid. The next
    // step, to 12:01:01, is past it.
    platform::testing::advanceClock(60 * 1000);
    EXPECT_EQ(fetch(kCode).objects.size(), 3);
    EXPECT_EQ(m_server.postCount(), 1) << "still valid at its expiry";
    platform::testing::advanceClock(1000);
    EXPECT_EQ(fetch(kCode).objects.size(), 3);
    EXPECT_EQ(m_server.postCount(), 2) << "expired one second later";
    platform::testing::resetClock();
}

TEST_F(ReplyParsing, WithoutMaxAgeAnAnswerLastsTenMinutes)
{
    platform::testing::setCurrentDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0)));
    writeItem(kCode);
    ASSERT_EQ(fetch(kCode).status, NorVaneStatus::Success);
    // 600 seconds lead to 12:10:00, the last valid moment; one more second makes the next fetch
    // post again.
    platform::testing::advanceClock(600 * 1000);
    // The answer is ignored here because the POST count alone shows whether the cache was used.
    fetch(kCode);
    EXPECT_EQ(m_server.postCount(), 1);
    platform::testing::advanceClock(1000);
    fetch(kCode);
    EXPECT_EQ(m_server.postCount(), 2);
    platform::testing::resetClock();
}

TEST_F(ReplyParsing, MaxAgeOutOfRangeIsCutToAYear)
{
    // 365 days are 31536000000 ms, more than 32 bits can hold, so the product is computed in 64
    // bits from its first factor on.
    constexpr qint64 kYearMs = 365LL * 24 * 60 * 60 * 1000;
    const struct
    {
        const char* name;
        // A double, as JSON numbers are, because 1e300 fits no integer type.
        double maxAge;
        bool kept; // else expired at once
    } cases[] = {
        {"beyond the date range", 1e16, true},
        {"beyond 64 bits", 1e300, true},
        {"ten thousand years", 315360000000.0, true},
        {"hugely negative", -1e300, false},
    };
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0, 0));
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have moved the clock by a year, so each one starts again from the
        // same moment.
        platform::testing::setCurrentDateTime(start);
        // A code of its own, AMBY1 to AMBY4, keeps each case away from the answers cached by the
        // others.
        const QString code = QStringLiteral("AMBY%1").arg(++index);
        QJsonObject whole = item(code);
        whole.insert(QStringLiteral("max_age_sec"), c.maxAge);
        writeFixture(code, whole);
        // The server counts across all cases, so the checks below compare with the count at the
        // start of this one.
        const int posts = m_server.postCount();
        // Cleared so that the message expected below must come from this case.
        clearCapturedLog();

        ASSERT_EQ(fetch(code).status, NorVaneStatus::Success);
        EXPECT_TRUE(logContains(QStringLiteral("max_age_sec out of range")));
        qlx::KPluginsSettings settings;
        settings.beginGroup(KNorvaneConfig::settingsGroup(code));
        // The stored form has whole seconds only. The start time has no milliseconds, so the
        // comparison below can be exact.
        const QDateTime stored =
            QDateTime::fromString(QString::fromUtf8(settings.value(QStringLiteral("expired")).toByteArray()),
                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The limit works in both directions: huge values give an expiry one year ahead, the
        // hugely negative one gives one year back.
        EXPECT_EQ(stored, c.kept ? start.addMSecs(kYearMs) : start.addMSecs(-kYearMs));

        // A kept answer is tested at the very moment of its expiry, where it is still valid, so
        // the case ends with one POST. The negative one is already expired without moving the
        // clock and ends with two.
        platform::testing::advanceClock(c.kept ? kYearMs : 0);
        fetch(code);
        EXPECT_EQ(m_server.postCount(), posts + (c.kept ? 1 : 2));
    }
    platform::testing::resetClock();
}

TEST_F(ReplyParsing, NumbersBeyondSixtyFourBitsSaturate)
{
    QJsonObject whole = item(kCode);
    // The item's id and package_id lie far outside the 64-bit range on opposite sides, so both
    // limits are tested.
    whole.insert(QStringLiteral("id"), 1e300);
    whole.insert(QStringLiteral("package_id"), -1e300);
    m_server.setFault(
        kCode, replyWith({{QStringLiteral("code"), 1e300}, {QStringLiteral("data"), QJsonArray{whole}}}));
    const ReceivedAnswer answer = fetch(kCode);
    ASSERT_EQ(answer.status, NorVaneStatus::Success);
    // 1e300 becomes the largest signed 64-bit value, 2^63 - 1, already when the reply's code is
    // logged.
    EXPECT_TRUE(logContains(QStringLiteral("code 9223372036854775807")));
    // Leaves only what collectShow reports, which takes its ids from the answer just received.
    m_events.clear();
    m_client->collectShow(kCode, {}, ProbabiltyLevelNormal, QString());
    const auto shows = m_events.named(QStringLiteral("norvane_show"));
    ASSERT_EQ(shows.size(), 1);
    // The item's id is reported as activity_id.
    EXPECT_EQ(fieldValue(shows.first(), QStringLiteral("activity_id")),
              QStringLiteral("9223372036854775807"));
    EXPECT_EQ(fieldValue(shows.first(), QStringLiteral("package_id")),
              QStringLiteral("-9223372036854775808"));
}

TEST_F(ReplyParsing, TaintOfAnotherChannelMakesItsCachedAnswerStale)
{
    writeItem(QStringLiteral("AMBR02"));
    // Puts AMBR02 into the cache, so there is an answer that the taint can make stale.
    ASSERT_EQ(fetch(QStringLiteral("AMBR02")).status, NorVaneStatus::Success);

    QJsonObject withTaint = item(kCode);
    withTaint.insert(QStringLiteral("taints"),
                     QJsonArray{QJsonObject{{QStringLiteral("channel_code"), QStringLiteral("AMBR02")},
                                            {QStringLiteral("version"), 4}}});
    writeFixture(kCode, withTaint);
    ASSERT_EQ(fetch(kCode).status, NorVaneStatus::Success);
    drainPostedEvents(); // the notice is handled on a later turn

    ASSERT_EQ(fetch(QStringLiteral("AMBR02")).status, NorVaneStatus::Success);
    // The three POSTs are AMBR02, AMBR01 and AMBR02 again. Without the taint the last fetch would
    // be answered from the cache and the count would stay at 2.
    EXPECT_EQ(m_server.postCount(), 3);
}

TEST_F(ReplyParsing, ReplyForAUserWhoSignedOutMeanwhileIsInvalidAndNotKept)
{
    writeItem(kCode);
    // The delay places the change of user between the arrival of the request and its reply.
    m_server.setFault(kCode, KNorvaneDevFault::delayed(300));
    // The user changes once the server has the request, so the request belongs to u1 while its
    // reply is handled under u2.
    QObject::connect(&m_server, &KNorvaneDevServer::requestReceived, &m_server,
                     [] { platform::testing::setSignedInUser(QStringLiteral("u2")); });
    const ReceivedAnswer answer = fetch(kCode);
    EXPECT_EQ(answer.status, NorVaneStatus::DataInvalidate);
    EXPECT_TRUE(answer.objects.isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[KNorvaneReplyHanlder::dataProcess] rqUID: u1 ; now UID u2")));
    EXPECT_TRUE(eventsWith(m_events.events(), QStringLiteral("norvane_get_data_result"),
                           QStringLiteral("type"), QStringLiteral("fromrequest"))
                    .isEmpty());

    // Without this, the next request would switch the user to u2 again and its answer would be
    // invalid as well.
    QObject::disconnect(&m_server, &KNorvaneDevServer::requestReceived, &m_server, nullptr);
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    const ReceivedAnswer later = fetch(kCode);
    EXPECT_EQ(later.status, NorVaneStatus::Success);
    EXPECT_EQ(m_server.postCount(), 2) << "the invalid answer was cached";
}

struct UnusableCase
{
    const char* name;
    // Raw bytes, because some of these bodies are not JSON at all and must be sent exactly as
    // written.
    QByteArray body;
};

void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnusableReply : public ReplyParsing, public ::testing::WithParamInterface<UnusableCase>
{
};

TEST_P(UnusableReply, IsInvalidAndNotCachedAsAnEmptySuccess)
{
    // The fault covers the first request only, so the second one gets this item.
    writeItem(kCode);
    m_server.setFault(kCode, KNorvaneDevFault::httpStatus(200).withRawBody(GetParam().body));

    const ReceivedAnswer first = fetch(kCode);
    EXPECT_EQ(first.status, NorVaneStatus::DataInvalidate);
    EXPECT_TRUE(first.objects.isEmpty());
    EXPECT_EQ(m_server.postCount(), 1) << "an unusable reply is not retried";
    EXPECT_TRUE(logContains(QStringLiteral("reply without a data array")));
    qlx::KPluginsSettings settings;
    // Even an unusable reply leaves a stored response, so the presence of this key does not mean
    // that there is an answer to reuse; the second fetch still posts.
    EXPECT_TRUE(settings.contains(QStringLiteral("norvane/AMBR01/response")));

    // The next request asks the service again and gets the real answer.
    const ReceivedAnswer second = fetch(kCode);
    EXPECT_EQ(second.status, NorVaneStatus::Success);
    EXPECT_EQ(second.objects.size(), 1);
    EXPECT_EQ(m_server.postCount(), 2);
}

// The first three bodies are valid JSON without a data array, the other three cannot be parsed.
// Both groups must end the same way, unlike an empty data array, which is a success.
INSTANTIATE_TEST_SUITE_P(
    Bodies, UnusableReply,
    ::testing::Values(UnusableCase{"error_object_without_data", R"({"code":500,"msg":"busy"})"},
                      UnusableCase{"data_not_an_array", R"({"code":0,"data":{"x":1}})"},
                      UnusableCase{"json_array", "[]"},
                      UnusableCase{"html_page", "<html><body>Service busy</body></html>"},
                      UnusableCase{"truncated_json", R"({"code":0,"data":[{"channel_code":)"},
                      UnusableCase{"empty_body", ""}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.name); });

} // namespace
