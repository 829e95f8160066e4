#include "opdbtest.h"

#include "opsconfig/norvaneservice/datachangecenter.h"

#include "testing/accounttesting.h"
#include "testing/clocktesting.h"
#include "testing/platformstate.h"

#include <QDateTime>
#include <QJsonObject>

#include <functional>

using namespace testsupport;
using norvaneservice::ExpirePayload;
using norvaneservice::OpDBService;

namespace {

class OpDbReadWrite : public OpDbTest
{
};

TEST_F(OpDbReadWrite, RowReadsBackAsWritten)
{
    auto service = makeService();
    // The empty word between sku and user must survive being stored as one comma-separated text,
    // here sku,,user.
    OpChannelData written =
        item(QStringLiteral("ch_a"), QStringLiteral("{\"mk_key\":\"k\",\"t\":\"\u4e2d\"}"),
             QStringLiteral("u1"), {QStringLiteral("sku"), QString(), QStringLiteral("user")});
    // Built from whole seconds, so the time read back can be equal without any milliseconds to
    // lose.
    written.expireAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 600);
    written.extraData = QJsonObject{{QStringLiteral("activity_id"), QStringLiteral("42")},
                                    {QStringLiteral("material_id"), 7}};
    written.id = QStringLiteral("item-id");
    // The code is larger than 32 bits can hold, so it would come back changed if it were narrowed
    // on the way.
    writeNow(*service, {written}, 1234567890123);

    QList<OpChannelData> rows;
    ASSERT_TRUE(service->query({QStringLiteral("ch_a")}, &rows, false));
    ASSERT_EQ(rows.size(), 1);
    const OpChannelData& row = rows.first();
    EXPECT_EQ(row.channel, written.channel);
    EXPECT_EQ(row.response, written.response);
    EXPECT_EQ(row.expireAt, written.expireAt);
    EXPECT_EQ(row.extraData, written.extraData);
    EXPECT_EQ(row.listenChange, written.listenChange); // empty words are kept
    EXPECT_EQ(row.mkKey, written.mkKey);
    EXPECT_EQ(row.userId, QStringLiteral("u1"));
    EXPECT_EQ(row.lang, lang());
    // The table has no column for the id or the CDN address, so a row read back has neither,
    // although this item was written with an id.
    EXPECT_TRUE(row.id.isEmpty());
    EXPECT_TRUE(row.cdnUrl.isEmpty());

    // Version 0 is the column's default; a write does not set it.
    EXPECT_EQ(dump(QStringLiteral("SELECT dirty, last_code, version, listen_change FROM norvaneOp")),
              QStringList{QStringLiteral("0|1234567890123|0|sku,,user")});
    EXPECT_TRUE(logHas(3, QStringLiteral("OpDataUpdater::Run"), QStringLiteral("result 0")));
}

// Which stored rows a read answers.
struct ReadCase
{
    const char* name;
    QList<OpChannelData> stored;
    // May be empty when a case needs no extra step.
    std::function<void(OpDBService&)> before; // runs after the write
    QStringList codes;
    bool ignoreExpiry;
    QStringList expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDbReadCases : public OpDbTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(OpDbReadCases, AnswersOnlyCleanRowsOfTheUserAndLanguage)
{
    auto service = makeService();
    writeNow(*service, GetParam().stored);
    // Calling an empty std::function throws, so cases without a step are skipped here.
    if (GetParam().before)
        GetParam().before(*service);
    // The user and language in force now decide the answer, not those at the time of writing;
    // several cases switch them in the step before.
    EXPECT_EQ(readChannels(*service, GetParam().codes, GetParam().ignoreExpiry), GetParam().expected);
}

// Takes its item by value, so the caller's own item stays without an address.
OpChannelData withCdn(OpChannelData data)
{
    data.cdnUrl = QStringLiteral("https://cdn.example/content.json");
    return data;
}

// Short names for the table of cases; a later test declares its own a and b, which hide these.
const QString a = QStringLiteral("ch_a");
const QString b = QStringLiteral("ch_b");
const QString c = QStringLiteral("ch_c");

// Each case changes one condition. The -1 given to item makes a row that has already expired: it
// is left out normally and answered when expiry is ignored. That flag lifts nothing else, so the
// cases for another user, another language and a dirty row also set it and still expect no such
// row. With nobody signed in, only the row stored with a null user matches, not the one of u1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpDbReadCases,
    ::testing::Values(
        ReadCase{"ItemsWithACdnAddressAreNotStored",
                 {OpDbTest::item(a), withCdn(OpDbTest::item(b)), OpDbTest::item(c)},
                 {},
                 {a, b, c},
                 false,
                 {a, c}},
        ReadCase{"CodeInCapitalsFindsTheRow",
                 {OpDbTest::item(QStringLiteral("abc"))},
                 {},
                 {QStringLiteral("ABC")},
                 false,
                 {QStringLiteral("abc")}},
        ReadCase{"ExpiredOneSecondAgoIsLeftOut",
                 {OpDbTest::item(a, QStringLiteral("{}"), QStringLiteral("u1"), {}, -1), OpDbTest::item(b)},
                 {},
                 {a, b},
                 false,
                 {b}},
        ReadCase{"ExpiredIsAnsweredWhenExpiryIsIgnored",
                 {OpDbTest::item(a, QStringLiteral("{}"), QStringLiteral("u1"), {}, -1)},
                 {},
                 {a},
                 true,
                 {a}},
        ReadCase{"AnotherUsersRowIsInvisible",
                 {OpDbTest::item(a), OpDbTest::item(b, QStringLiteral("{}"), QStringLiteral("u2"))},
                 {},
                 {a, b},
                 false,
                 {a}},
        ReadCase{"RowsOfTheSignedOutUserAreInvisibleToTheNextOne",
                 {OpDbTest::item(a)},
                 [](OpDBService&) { platform::testing::setSignedInUser(QStringLiteral("u2")); },
                 {a},
                 true,
                 {}},
        ReadCase{"NobodySignedInReadsTheRowsWithoutUser",
                 {OpDbTest::item(a, QStringLiteral("{}"), QString()), OpDbTest::item(b)},
                 [](OpDBService&) { platform::testing::setSignedInUser(QString()); },
                 {a, b},
                 false,
                 {a}},
        ReadCase{"AnotherLanguagesRowIsInvisible",
                 {OpDbTest::item(a)},
                 [](OpDBService&) { platform::testing::setLanguage(QStringLiteral("en_US")); },
                 {a},
                 true,
                 {}},
        ReadCase{"DirtyRowIsNeverAnsweredEvenIgnoringExpiry",
                 {OpDbTest::item(a), OpDbTest::item(b)},
                 [](OpDBService& service) {
                     // A taint of version 1 beats the stored 0 and marks ch_a only, leaving ch_b
                     // to show that the read itself works.
                     service.onDataChanged(DataChangeCenter::Taints, QVariant::fromValue(QList<ExpirePayload>{
                                                                         {QStringLiteral("ch_a"), 1}}));
                     // Without the wait the read could come before the marking. The ASSERT leaves
                     // just this lambda, which must return void for it to compile.
                     ASSERT_TRUE(service.waitForIdle(OpDbTest::kJobWaitMs));
                 },
                 {a, b},
                 true,
                 {b}},
        ReadCase{"CodeWithoutRowIsSimplyMissing", {OpDbTest::item(a)}, {}, {a, b}, false, {a}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(OpDbReadWrite, WritingAnExistingRowReplacesItAndClearsDirtKeepingTheVersion)
{
    auto service = makeService();
    writeNow(*service, {item(QStringLiteral("ch_a"), QStringLiteral("{\"v\":1}"))}, 100);
    changeNow(*service, DataChangeCenter::Taints,
              QVariant::fromValue(QList<ExpirePayload>{{QStringLiteral("ch_a"), 3}}));
    ASSERT_EQ(dump(QStringLiteral("SELECT dirty, version FROM norvaneOp")),
              QStringList{QStringLiteral("1|3")});

    // The same channel in other capitals is the same row; every column but the key and the version
    // takes the new answer's value.
    OpChannelData again = item(QStringLiteral("CH_A"), QStringLiteral("{\"v\":2}"), QStringLiteral("u1"),
                               {QStringLiteral("sku")});
    again.extraData = QJsonObject{{QStringLiteral("channel_code"), QStringLiteral("CH_A")}};
    again.expireAt = QDateTime::fromSecsSinceEpoch(4102444800, Qt::UTC);
    writeNow(*service, {again}, 101);
    EXPECT_EQ(
        dump(QStringLiteral("SELECT channel, response, dirty, version, last_code, listen_change, mk_key, "
                            "extra_data, expire_at, lang, user_id FROM norvaneOp")),
        QStringList{QStringLiteral("ch_a|{\"v\":2}|0|3|101|sku|mk-CH_A|{\"channel_code\":\"CH_A\"}|"
                                   "4102444800|zh-CN|u1")});
    EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("ch_a")});
}

TEST_F(OpDbReadWrite, OneRowPerChannelLanguageAndUser)
{
    auto service = makeService();
    OpChannelData english = item(QStringLiteral("ch_a"));
    english.lang = QStringLiteral("en-US");
    writeNow(*service, {item(QStringLiteral("ch_a")),
                        item(QStringLiteral("ch_a"), QStringLiteral("{}"), QStringLiteral("u2")), english});
    // Matches just the row of zh-CN and u1; the other two share its channel but not the whole key.
    writeNow(*service, {item(QStringLiteral("ch_a"), QStringLiteral("{\"again\":1}"))});
    // Ordered by id, the rewritten row is still first. Deleting and inserting it again would have
    // given it a new id and moved it to the end.
    EXPECT_EQ(dump(QStringLiteral("SELECT lang, user_id, response FROM norvaneOp ORDER BY id")),
              (QStringList{QStringLiteral("zh-CN|u1|{\"again\":1}"), QStringLiteral("zh-CN|u2|{}"),
                           QStringLiteral("en-US|u1|{}")}));
}

TEST_F(OpDbReadWrite, AnswerWithOnlyCdnItemsWritesNothingAndSucceeds)
{
    auto service = makeService();
    // Both items are filtered out, yet the job still runs and reports 0, so an answer with nothing
    // to store is no error.
    writeNow(*service, {withCdn(item(QStringLiteral("ch_a"))), withCdn(item(QStringLiteral("ch_b")))});
    EXPECT_EQ(dump(QStringLiteral("SELECT count(*) FROM norvaneOp")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(logHas(3, QStringLiteral("OpDataUpdater::Run"), QStringLiteral("result 0")));
}

// Reads of the same shape run again on one connection: each sees what was
// written and marked since the one before.
TEST_F(OpDbReadWrite, EveryReadSeesTheChangesSinceThePreviousOne)
{
    auto service = makeService();
    const auto responses = [&service](const QStringList& codes, bool ignoreExpiry = false) {
        QList<OpChannelData> rows;
        // A failed query gets a text of its own, so it cannot be confused with a successful one
        // that found nothing.
        if (!service->query(codes, &rows, ignoreExpiry))
            return QStringList{QStringLiteral("<failed>")};
        QStringList out;
        for (const OpChannelData& row : rows)
            out << row.channel + QLatin1Char('=') + row.response;
        // The query has no ORDER BY, so the order of rows is not guaranteed and is fixed here for
        // the comparison.
        out.sort();
        return out;
    };
    const QString a = QStringLiteral("ch_a");
    const QString b = QStringLiteral("ch_b");
    writeNow(*service, {item(a, QStringLiteral("{\"v\":1}"))});
    EXPECT_EQ(responses({a}), QStringList{QStringLiteral("ch_a={\"v\":1}")});

    writeNow(*service, {item(a, QStringLiteral("{\"v\":2}")), item(b, QStringLiteral("{\"v\":1}"))});
    // Same statement as the first read, with one code: it must give version 2 of the response and
    // nothing left over from before.
    EXPECT_EQ(responses({a}), QStringList{QStringLiteral("ch_a={\"v\":2}")});
    // Two codes need two placeholders and so another statement; the reads below switch between
    // both shapes.
    EXPECT_EQ(responses({a, b}),
              (QStringList{QStringLiteral("ch_a={\"v\":2}"), QStringLiteral("ch_b={\"v\":1}")}));

    changeNow(*service, DataChangeCenter::Taints, QVariant::fromValue(QList<ExpirePayload>{{a, 1}}));
    EXPECT_EQ(responses({a, b}), QStringList{QStringLiteral("ch_b={\"v\":1}")});
    // Ignoring expiry does not bring back a dirty row.
    EXPECT_EQ(responses({a}, true), QStringList());

    // Removes the rows without going through the service; the next read must succeed and be empty,
    // not fail.
    ASSERT_EQ(dump(QStringLiteral("DELETE FROM norvaneOp")), QStringList());
    EXPECT_EQ(responses({a, b}), QStringList());
}

// A read that worked once and then fails (the table went away under it) says
// why, and the connection reads again once the table is back.
TEST_F(OpDbReadWrite, ReadFailingAfterEarlierReadsSaysWhyAndLaterReadsWork)
{
    auto service = makeService();
    writeNow(*service, {item(QStringLiteral("ch_a"))});
    ASSERT_EQ(readChannels(*service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("ch_a")});
    ASSERT_EQ(dump(QStringLiteral("DROP TABLE norvaneOp")), QStringList());

    QList<OpChannelData> rows{item(QStringLiteral("kept"))};
    EXPECT_FALSE(service->query({QStringLiteral("ch_a")}, &rows, false));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().channel, QStringLiteral("kept"));
    EXPECT_TRUE(logText().contains(QStringLiteral("OpChannelDataQuery::Run execQuery failed")));

    // Another configuration of the process makes the table again and writes.
    auto other = makeService();
    writeNow(*other, {item(QStringLiteral("ch_a"))});
    EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("ch_a")});
}

TEST_F(OpDbReadWrite, QueryNeedsSomewhereToPutTheRows)
{
    auto service = makeService();
    // The service works and the code is valid, so the missing list alone makes the query fail.
    EXPECT_FALSE(service->query({QStringLiteral("ch_a")}, nullptr, false));
}

TEST_F(OpDbReadWrite, ReadsThatFailAppendNothingAndSayWhy)
{
    auto service = makeService();
    writeNow(*service, {item(QStringLiteral("ch_a"))});
    ASSERT_EQ(dump(QStringLiteral("DROP TABLE norvaneOp")), QStringList());

    QList<OpChannelData> rows{item(QStringLiteral("kept"))};
    EXPECT_FALSE(service->query({QStringLiteral("ch_a")}, &rows, false));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().channel, QStringLiteral("kept"));
    EXPECT_TRUE(logText().contains(QStringLiteral("OpChannelDataQuery::Run execQuery failed")));
}

// With the clock held: a row is answered up to and within the second it
// expires in, and not after it.
TEST_F(OpDbReadWrite, ARowIsAnsweredUntilTheSecondItExpiresIn)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1900000000);
    platform::testing::setCurrentDateTime(now);
    const struct
    {
        const char* channel;
        qint64 expiresInSeconds;
        bool answered;
    } cases[] = {
        {"expires_now", 0, true},
        {"expires_in_a_minute", 60, true},
        {"expired_a_second_ago", -1, false},
    };
    QList<OpChannelData> stored;
    QStringList codes;
    QStringList answered;
    for (const auto& c : cases) {
        OpChannelData row = item(QLatin1String(c.channel));
        row.expireAt = now.addSecs(c.expiresInSeconds);
        stored << row;
        codes << row.channel;
        if (c.answered)
            answered << row.channel;
    }
    auto service = makeService();
    writeNow(*service, stored);
    QStringList read = readChannels(*service, codes);
    read.sort();
    answered.sort();
    EXPECT_EQ(read, answered);
    platform::testing::resetClock();
}

} // namespace
