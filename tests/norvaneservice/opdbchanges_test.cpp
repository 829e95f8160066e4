/*
 * Checks which stored rows a change notification turns dirty: taints pick rows by channel and
 * version, while sku and privilege changes pick them by listen words and signed-in user. Each test
 * writes rows through a fresh service, sends changes and compares the table's contents as text
 * lines with columns joined by a bar. Changes run as queued jobs, so the table is compared only
 * once the service is idle. Two tests post to the queue without waiting, because the order of
 * posting is what they check.
 */
#include "opdbtest.h"

#include "opsconfig/norvaneservice/datachangecenter.h"

#include "rimdol/privilegechangeinfo.h"
#include "testing/accounttesting.h"

using namespace testsupport;
using norvaneservice::ExpirePayload;

namespace {

QVariant taints(const QList<ExpirePayload>& list)
{
    return QVariant::fromValue(list);
}

// A count of 0 gives a variant that holds an empty list, which is not the same input as an invalid
// QVariant.
QVariant changes(int count)
{
    QList<rimdol::PrivilegeChangeInfo> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("p%1").arg(i), 0});
    return QVariant::fromValue(list);
}

class OpDbChanges : public OpDbTest
{
};

TEST_F(OpDbChanges, TaintMarksEveryRowOfTheChannelOnceForEachVersion)
{
    auto service = makeService();
    // Differs from the first item in language alone, so it is a separate row under the unique key
    // of channel, language and user.
    OpChannelData english = item(QStringLiteral("ch_a"));
    english.lang = QStringLiteral("en-US");
    writeNow(*service, {item(QStringLiteral("ch_a")),
                        item(QStringLiteral("ch_a"), QStringLiteral("{}"), QStringLiteral("u2")), english,
                        item(QStringLiteral("ch_b"))});
    const QString rows =
        QStringLiteral("SELECT channel, lang, user_id, dirty, version FROM norvaneOp ORDER BY id");

    // The capitals must still match ch_a. All three of its rows have version 0, and 0 < 3 turns
    // them dirty and raises them to 3, whatever their user or language; ch_b keeps 0|0.
    changeNow(*service, DataChangeCenter::Taints, taints({{QStringLiteral("CH_A"), 3}}));
    EXPECT_EQ(dump(rows),
              (QStringList{QStringLiteral("ch_a|zh-CN|u1|1|3"), QStringLiteral("ch_a|zh-CN|u2|1|3"),
                           QStringLiteral("ch_a|en-US|u1|1|3"), QStringLiteral("ch_b|zh-CN|u1|0|0")}));

    // Written again, the rows are clean; a newer version taints them, the same one again does not.
    writeNow(*service, {item(QStringLiteral("ch_a"))});
    // The rewrite cleared the dirty flag but kept version 3, so 3 < 5 marks the row again.
    changeNow(*service, DataChangeCenter::Taints, taints({{QStringLiteral("ch_a"), 5}}));
    EXPECT_EQ(
        dump(QStringLiteral(
            "SELECT dirty, version FROM norvaneOp WHERE channel='ch_a' AND user_id='u1' AND lang='zh-CN'")),
        QStringList{QStringLiteral("1|5")});
    writeNow(*service, {item(QStringLiteral("ch_a"))});
    // Neither 5 < 5 nor 4 < 5 holds, so the row stays clean, and the older entry at the end of the
    // list must not pull the version back to 4.
    changeNow(*service, DataChangeCenter::Taints,
              taints({{QStringLiteral("ch_a"), 5}, {QStringLiteral("ch_a"), 4}}));
    EXPECT_EQ(
        dump(QStringLiteral(
            "SELECT dirty, version FROM norvaneOp WHERE channel='ch_a' AND user_id='u1' AND lang='zh-CN'")),
        QStringList{QStringLiteral("0|5")});
    EXPECT_TRUE(logHas(3, QStringLiteral("OpDataTantUpdater::Run"), QStringLiteral("result 0")));
}

TEST_F(OpDbChanges, EmptyTaintListChangesNothing)
{
    auto service = makeService();
    writeNow(*service, {item(QStringLiteral("ch_a"))});
    changeNow(*service, DataChangeCenter::Taints, taints({}));
    changeNow(*service, DataChangeCenter::Taints, QVariant()); // not a taint list at all
    EXPECT_EQ(dump(QStringLiteral("SELECT dirty, version FROM norvaneOp")),
              QStringList{QStringLiteral("0|0")});
    // The updater must not even start for such input; a run that touched no rows would still leave
    // its name in the log.
    EXPECT_FALSE(logText().contains(QStringLiteral("OpDataTantUpdater::Run")));
}

// Which rows a sku or privilege change marks: listen words as stored, for the
// signed-in user "u1" and for "u2".
struct MarkCase
{
    const char* name;
    int changeType;
    // Must follow the order of kListenWords, since the rows are compared in order of insertion.
    QStringList marked; // listen_change values of u1's rows that turn dirty
};

// GoogleTest finds this by its name and prints the case name in failures instead of the raw bytes
// of the struct.
void PrintTo(const MarkCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDbMarkCases : public OpDbTest, public ::testing::WithParamInterface<MarkCase>
{
};

// Puts sku alone, first, last and in the middle of a list, then adds near misses such as skus and
// presku, which a plain substring match would wrongly accept. The null string stands for a row
// that listens to nothing.
const QStringList kListenWords = {
    QStringLiteral("sku"),
    QStringLiteral("sku,user"),
    QStringLiteral("user,sku"),
    QStringLiteral("user,sku,privilege"),
    QStringLiteral("privilege"),
    QStringLiteral("privilege,user"),
    QString(),
    QStringLiteral("user"),
    QStringLiteral("skus"),
    QStringLiteral("user,skus"),
    QStringLiteral("presku,user"),
    QStringLiteral("privileges"),
};

TEST_P(OpDbMarkCases, MarksTheCurrentUsersRowsListeningToTheWord)
{
    auto service = makeService();
    QList<OpChannelData> items;
    int n = 0;
    // Twelve word lists for each user give ch_0 to ch_11 to u1 and ch_12 to ch_23 to u2, so no two
    // rows share a channel.
    for (const QString& user : {QStringLiteral("u1"), QStringLiteral("u2")}) {
        for (const QString& words : kListenWords) {
            // Splitting a null string would give a list with one empty word, so the row without
            // words needs its own branch.
            items << item(QStringLiteral("ch_%1").arg(n++), QStringLiteral("{}"), user,
                          words.isNull() ? QStringList() : words.split(QLatin1Char(',')));
        }
    }
    writeNow(*service, items);

    changeNow(*service, GetParam().changeType, changes(2));
    QStringList expected;
    // The user is part of each line, so a wrongly marked row of u2 shows up as an extra entry.
    for (const QString& words : GetParam().marked)
        expected << QStringLiteral("u1|") + words;
    EXPECT_EQ(dump(QStringLiteral("SELECT user_id, listen_change FROM norvaneOp WHERE dirty ORDER BY id")),
              expected);
}

// The last case expects no rows although several listen to the word user: a user change marks
// nothing here.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpDbMarkCases,
    ::testing::Values(MarkCase{"Sku",
                               DataChangeCenter::SkuChange,
                               {QStringLiteral("sku"), QStringLiteral("sku,user"), QStringLiteral("user,sku"),
                                QStringLiteral("user,sku,privilege")}},
                      MarkCase{"Privilege",
                               DataChangeCenter::PrivilegeChange,
                               {QStringLiteral("user,sku,privilege"), QStringLiteral("privilege"),
                                QStringLiteral("privilege,user")}},
                      MarkCase{"UserChangeIsNotAColumnChange", DataChangeCenter::UserChange, {}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(OpDbChanges, ChangeWithoutEntriesMarksNothing)
{
    auto service = makeService();
    // One row listens to each kind of change, so either change would have a row to mark if its
    // empty list were not respected.
    writeNow(*service, {item(QStringLiteral("ch_a"), QStringLiteral("{}"), QStringLiteral("u1"),
                             {QStringLiteral("sku")}),
                        item(QStringLiteral("ch_b"), QStringLiteral("{}"), QStringLiteral("u1"),
                             {QStringLiteral("privilege")})});
    changeNow(*service, DataChangeCenter::SkuChange, changes(0));
    changeNow(*service, DataChangeCenter::PrivilegeChange, changes(0));
    EXPECT_EQ(dump(QStringLiteral("SELECT count(*) FROM norvaneOp WHERE dirty")),
              QStringList{QStringLiteral("0")});
}

TEST_F(OpDbChanges, MarkingBelongsToTheUserSignedInWhenTheChangeCame)
{
    auto service = makeService();
    writeNow(
        *service,
        {item(QStringLiteral("ch_a"), QStringLiteral("{}"), QStringLiteral("u1"), {QStringLiteral("sku")}),
         item(QStringLiteral("ch_b"), QStringLiteral("{}"), QStringLiteral("u2"), {QStringLiteral("sku")})});
    // Posted without waiting, so that the user can switch while the job may still be queued. The
    // job must keep the user of the moment of posting: reading it later could mark ch_b of u2
    // instead.
    service->onDataChanged(DataChangeCenter::SkuChange, changes(1));
    platform::testing::setSignedInUser(QStringLiteral("u2"));
    ASSERT_TRUE(service->waitForIdle(kJobWaitMs));
    EXPECT_EQ(dump(QStringLiteral("SELECT channel FROM norvaneOp WHERE dirty")),
              QStringList{QStringLiteral("ch_a")});
}

TEST_F(OpDbChanges, JobsRunInPostingOrder)
{
    auto service = makeService();
    const int kWrites = 60;
    for (int i = 1; i <= kWrites; ++i) {
        // All writes hit the same row, and i goes into both the response and the code, so the
        // final row tells which write came last.
        ASSERT_TRUE(
            service->write(answer({item(QStringLiteral("ch_a"), QStringLiteral("{\"n\":%1}").arg(i))}, i)));
        // This taint lands after write 30; the writes behind it clear the flag again but leave
        // version 1.
        if (i == kWrites / 2)
            service->onDataChanged(DataChangeCenter::Taints, taints({{QStringLiteral("ch_a"), 1}}));
    }
    // Posted after the last write, so the row must end dirty with version 2. If it overtook a
    // write, the flag would be back at 0.
    service->onDataChanged(DataChangeCenter::Taints, taints({{QStringLiteral("ch_a"), 2}}));
    ASSERT_TRUE(service->waitForIdle(kJobWaitMs));
    // One arg call fills both %1 places, giving {"n":60}|60|1|2.
    EXPECT_EQ(dump(QStringLiteral("SELECT response, last_code, dirty, version FROM norvaneOp")),
              QStringList{QStringLiteral("{\"n\":%1}|%1|1|2").arg(kWrites)});
}

} // namespace
