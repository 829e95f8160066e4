// When kept answers stop being used: the user changes, privileges change, or a
// reply announces a newer version of a channel; and how processes share the
// marking of the stored records.

#include "cachetest.h"

#include "support/eventloop.h"
#include "support/logcapture.h"

#include "qlx/kpluginssettings.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"

#include <QJsonArray>

#include <functional>

using namespace testsupport;

namespace {

using platform::testing::accountSdk;

// One way in which the signed-in user changes. With heldElsewhere set, the change happens while
// another process holds the marking mutex.
struct UserChange
{
    const char* name;
    std::function<void()> change;
    bool heldElsewhere;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of UserChange. Two
// names occur twice in the table, and the suffix is what tells those cases apart in a failure
// message.
void PrintTo(const UserChange& change, std::ostream* os)
{
    *os << change.name << (change.heldElsewhere ? ", mutex held elsewhere" : "");
}

class UserChangeMarking : public CacheTest, public ::testing::WithParamInterface<UserChange>
{
};

TEST_P(UserChangeMarking, KeptAnswersAreDirtyAndStoredOnesUnlessAnotherProcessMarks)
{
    // UA is both kept in memory and stored, while the two records below exist just in the
    // settings. The change has to reach both kinds.
    save(QStringLiteral("UA"), {QStringLiteral("UA")});
    // Never looked up in this process.
    store(QStringLiteral("UZ"), record({QStringLiteral("UZ")}));
    store(QStringLiteral("UY,UX"), record({QStringLiteral("UY"), QStringLiteral("UX")}));
    // Without a hit before the change, the miss expected after it would prove nothing.
    ASSERT_TRUE(answersFromCache(QStringLiteral("UA")));
    // The mutex has to be taken before the change, because the change itself triggers the attempt
    // to mark.
    if (GetParam().heldElsewhere && !holdMutexElsewhere())
        GTEST_SKIP() << "flock(1) is not installed";
    // Drops the lines logged during the setup, so that the log checks below see just what the
    // change wrote.
    clearCapturedLog();

    GetParam().change();

    // Holds in both variants. With the mutex held elsewhere the stored UA record stays unmarked,
    // and the lookup must still miss, so the kept answer decides and not the stored one.
    EXPECT_FALSE(answersFromCache(QStringLiteral("UA"))) << "the kept answer was not marked";
    // The process that has the mutex marks the stored records. One that cannot get it leaves them
    // alone and marks its own memory.
    const bool marked = !GetParam().heldElsewhere;
    for (const QString& code : {QStringLiteral("UA"), QStringLiteral("UZ"), QStringLiteral("UY,UX")})
        EXPECT_EQ(stored(code, QStringLiteral("dirty")).toBool(), marked) << code.toStdString();
    EXPECT_TRUE(logHasLine(QStringLiteral("[KNorvaneConfig::onUserInfoChanged] modify cache expired"),
                           QStringLiteral("info")));
    // The "expired" line above is logged in both variants, this one just when this process did the
    // marking.
    EXPECT_EQ(logHasLine(QStringLiteral("[KNorvaneConfig::onUserInfoChanged] modify cache dirty"),
                         QStringLiteral("info")),
              marked);
    // With the mutex held elsewhere it is not free anyway, and the check would say nothing about
    // this process.
    if (marked) {
        EXPECT_TRUE(mutexIsFree()) << "the marking mutex was not let go";
    }
}

// The changes go through the account service and not straight to the client, so the client's
// connection to it is covered too.
INSTANTIATE_TEST_SUITE_P(
    Changes, UserChangeMarking,
    ::testing::Values(
        UserChange{"sign-out", [] { platform::testing::setSignedInUser(QString()); }, false},
        UserChange{"sign-out", [] { platform::testing::setSignedInUser(QString()); }, true},
        UserChange{"another user", [] { platform::testing::setSignedInUser(QStringLiteral("u2")); }, false},
        UserChange{"user information",
                   [] { accountSdk()->changeUserInfo(QStringLiteral("nick"), QString()); }, false},
        UserChange{"user information",
                   [] { accountSdk()->changeUserInfo(QStringLiteral("nick"), QString()); }, true}));

struct PrivilegeChange
{
    const char* name;
    // Whether the list of privileges after the change has an entry.
    bool withSkus;
    bool heldElsewhere;
};

void PrintTo(const PrivilegeChange& change, std::ostream* os)
{
    *os << change.name;
}

class PrivilegeChangeMarking : public CacheTest, public ::testing::WithParamInterface<PrivilegeChange>
{
};

// The four records combine two questions: is the answer kept or just stored, and does it listen to
// "sku". PV listens to "skus", which checks that whole entries are compared and not parts of them.
TEST_P(PrivilegeChangeMarking, OnlyAnswersListeningToSkuAreMarked)
{
    const QStringList sku{QStringLiteral("sku")};
    save(QStringLiteral("PS"), {QStringLiteral("PS")}, {QStringLiteral("vip"), QStringLiteral("sku")});
    save(QStringLiteral("PV"), {QStringLiteral("PV")}, {QStringLiteral("vip"), QStringLiteral("skus")});
    store(QStringLiteral("PZ"), record({QStringLiteral("PZ")}, sku));
    store(QStringLiteral("PW"), record({QStringLiteral("PW")}));
    if (GetParam().heldElsewhere && !holdMutexElsewhere())
        GTEST_SKIP() << "flock(1) is not installed";
    clearCapturedLog();

    // The list before the change is filled in every case, so "no new privileges" means that one
    // was lost. That alone must mark nothing.
    const QList<rimdol::PrivilegeChangeInfo> before{{QStringLiteral("old"), 1}};
    QList<rimdol::PrivilegeChangeInfo> after;
    if (GetParam().withSkus)
        after << rimdol::PrivilegeChangeInfo{QStringLiteral("new"), 2};
    accountSdk()->changePrivileges(before, after);

    // The mutex plays no part for the kept answer: with new privileges it is marked even while
    // another process holds the mutex.
    EXPECT_EQ(answersFromCache(QStringLiteral("PS")), !GetParam().withSkus);
    EXPECT_TRUE(answersFromCache(QStringLiteral("PV")));
    // New privileges with the mutex free give true. The same change with the mutex held elsewhere
    // gives false, and so does a change without new privileges.
    const bool storedMarked = GetParam().withSkus && !GetParam().heldElsewhere;
    EXPECT_EQ(stored(QStringLiteral("PS"), QStringLiteral("dirty")).toBool(), storedMarked);
    EXPECT_EQ(stored(QStringLiteral("PZ"), QStringLiteral("dirty")).toBool(), storedMarked);
    EXPECT_FALSE(stored(QStringLiteral("PV"), QStringLiteral("dirty")).toBool());
    EXPECT_FALSE(stored(QStringLiteral("PW"), QStringLiteral("dirty")).toBool());
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KNorvaneConfig::onPrivilegeChangedWithDetail] modify by privilege changed")));
    // This line depends on the mutex alone. It is expected for "no new privileges" too, although
    // no record is marked then.
    EXPECT_EQ(logHasLine(QStringLiteral(
                  "[KNorvaneConfig::onPrivilegeChangedWithDetail] modify by privilege change inter process")),
              !GetParam().heldElsewhere);
}

INSTANTIATE_TEST_SUITE_P(Changes, PrivilegeChangeMarking,
                         ::testing::Values(PrivilegeChange{"no new privileges", false, false},
                                           PrivilegeChange{"new privileges", true, false},
                                           PrivilegeChange{"new privileges, mutex held elsewhere", true,
                                                           true}));

class TaintMarking : public CacheTest
{
protected:
    // An answer kept for `code` that has seen the change notice `version`.
    void keep(const QString& code, qint64 version)
    {
        save(code, {code});
        // The true flag says the notice came with the answer's own request: it raises the seen
        // version without marking the answer dirty. The answer must be saved first, since a notice
        // makes no record. Version 0 needs no notice, as a new answer starts there.
        if (version > 0)
            m_client->onGotTaints({TaintItem{true, code, version}});
    }
};

// For a kept answer a notice counts when its version is above the one seen: with 7 seen, 5 and 7
// change nothing and 9 is stored. It also marks the answer dirty, unless it came with the answer's
// own request. For a record not yet read in this process, the stored 7 does not hold back a notice
// of 3: the record takes version 3 and is marked by the same rule about its own request.
TEST_F(TaintMarking, NewerVersionsMarkAnswersDirty)
{
    const struct
    {
        const char* name;
        bool kept; // else only stored, never looked up
        qint64 seen;
        TaintItem taint; // channelCode filled in below
        // Used for kept answers. A record that is just stored is expected to answer exactly when
        // storedDirty is false.
        bool answered;
        bool storedDirty;
        qint64 storedVersion;
    } cases[] = {
        {"older notice", true, 7, {false, {}, 5}, true, false, 7},
        {"same version", true, 7, {false, {}, 7}, true, false, 7},
        {"newer notice", true, 7, {false, {}, 9}, false, true, 9},
        {"newer notice from its own request", true, 7, {true, {}, 9}, true, false, 9},
        {"version 0", true, 0, {false, {}, 0}, true, false, 0},
        {"stored only, older notice", false, 7, {false, {}, 3}, true, true, 3},
        {"stored only, from its own request", false, 7, {true, {}, 3}, true, false, 3},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one client and one settings file, so each takes a code of its own, from
        // TM1 to TM7.
        const QString code = QStringLiteral("TM%1").arg(++index);
        if (c.kept) {
            keep(code, c.seen);
        } else {
            NorvaneCacheRecord stale = record({code});
            stale.tantVersion = c.seen;
            store(code, stale);
        }
        TaintItem taint = c.taint;
        taint.channelCode = code;
        m_client->onGotTaints({taint});
        EXPECT_EQ(stored(code, QStringLiteral("dirty")).toBool(), c.storedDirty);
        EXPECT_EQ(stored(code, QStringLiteral("tantVersion")).toLongLong(), c.storedVersion);
        // A stored-only record is read now, with what the notice left in it.
        EXPECT_EQ(answersFromCache(code), c.kept ? c.answered : !c.storedDirty);
    }
}

TEST_F(TaintMarking, NoticeWithoutChannelIsIgnored)
{
    m_client->onGotTaints({TaintItem{false, QString(), 4}});
    qlx::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("norvane"));
    // Nothing was saved before, so a group found here could come just from the notice.
    EXPECT_TRUE(settings.childGroups().isEmpty());
}

// A new answer starts with no notice seen: the versions it knows are those
// noticed after it, also by a later process reading the record.
TEST_F(TaintMarking, NewAnswerStartsAtVersionZero)
{
    const QString code = QStringLiteral("TR1");
    keep(code, 0);
    // The kept answer has seen version 0, so 9 is newer and marks it.
    m_client->onGotTaints({TaintItem{false, code, 9}});
    ASSERT_FALSE(answersFromCache(code));

    // The new answer clears both the mark and the version: the 9 noticed for the old answer must
    // not carry over, or later notices up to 9 would be missed.
    save(code, {code}); // the new answer
    EXPECT_EQ(stored(code, QStringLiteral("tantVersion")).toLongLong(), 0);
    EXPECT_FALSE(stored(code, QStringLiteral("dirty")).toBool());
    EXPECT_TRUE(answersFromCache(code));
    m_client->onGotTaints({TaintItem{true, code, 3}}); // came with its own request
    EXPECT_TRUE(answersFromCache(code));
    EXPECT_EQ(stored(code, QStringLiteral("tantVersion")).toLongLong(), 3);

    // The old client is destroyed before the new one is made, so the two do not exist at the same
    // time.
    m_client.reset();
    m_client = std::make_unique<KNorvaneConfig>();
    // This lookup must come before the next notice. It loads version 3 from the record; while the
    // record is unread, a notice of 3 would mark it whatever version it holds.
    EXPECT_TRUE(answersFromCache(code));
    m_client->onGotTaints({TaintItem{false, code, 3}});
    EXPECT_TRUE(answersFromCache(code)) << "version 3 was read with the record";
    m_client->onGotTaints({TaintItem{false, code, 9}});
    EXPECT_FALSE(answersFromCache(code));
}

TEST_F(TaintMarking, NoticesInAReplyMarkTheirChannels)
{
    save(QStringLiteral("TR9"), {QStringLiteral("TR9")});
    QJsonObject whole = item(QStringLiteral("TR2"));
    whole.insert(QStringLiteral("taints"),
                 QJsonArray{QJsonObject{{QStringLiteral("channel_code"), QStringLiteral("TR9")},
                                        {QStringLiteral("version"), 4}},
                            QJsonObject{{QStringLiteral("channel_code"), QStringLiteral("TR8")},
                                        {QStringLiteral("version"), 2}}});
    writeFixture(QStringLiteral("TR2"), whole);
    AnswerRecorder recorder;
    NorVaneRequestInfo request = recorder.request(QStringLiteral("TR2"));
    // What a process that ends on the answer's turn leaves behind.
    QVariant versionAtAnswer;
    request.callback = [&](NorVaneStatus status, const QList<QJsonObject>& objects) {
        versionAtAnswer = stored(QStringLiteral("TR9"), QStringLiteral("tantVersion"));
        recorder.answers.append(ReceivedAnswer{status, objects});
    };
    ASSERT_TRUE(send(request));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(versionAtAnswer.toLongLong(), 4) << "recorded before the answer";
    EXPECT_FALSE(answersFromCache(QStringLiteral("TR9")));
    EXPECT_TRUE(stored(QStringLiteral("TR9"), QStringLiteral("dirty")).toBool());
    EXPECT_TRUE(answersFromCache(QStringLiteral("TR2")));
    // A code without a stored record gets none from a notice: a reply may name any number of them.
    qlx::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("norvane"));
    EXPECT_FALSE(settings.childGroups().contains(QStringLiteral("TR8")));
}

} // namespace
