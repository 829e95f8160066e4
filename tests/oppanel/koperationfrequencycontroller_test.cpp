/*
 * Checks how often a channel's tip may be shown: a number of times within a window of days, kept
 * in the plug-in settings. The tests call record and isLimited on a controller and read or write
 * the same settings entries themselves, so they check what is stored as well as what is answered.
 * The fixture stops the clock and starts with nobody signed in; tests then move the time and
 * change the user, whose id becomes part of the settings group. The last test uses the real clock
 * and a second process that shares the home folder.
 */
#include "oppanel/koperationfrequencycontroller.h"

#include "support/ambreltest.h"
#include "support/childrole.h"

#include "qlx/kpluginssettings.h"
#include "testing/accounttesting.h"
#include "testing/clocktesting.h"
#include "testing/platformstate.h"

#include <QProcessEnvironment>

using namespace testsupport;

namespace {

const qint64 kStart = 1700000000; // a fixed "now" on the suite's clock
const qint64 kDay = 86400;
const char kChildHomeVariable[] = "AMBREL_FREQUENCY_CHILD_HOME";
const char kChildUserVariable[] = "AMBREL_FREQUENCY_CHILD_USER";
const int kChildProcessTimeoutMs = 60000;

// The values stay QVariants so that a missing entry, which is invalid, can be told from a stored
// zero.
struct Stored
{
    QVariant start;
    QVariant times;
};

// The key names, including the spelling startRecodeTime, have to match those the controller uses,
// or the tests would read entries that it never writes.
Stored stored(const QString& group)
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(group);
    return {settings.value(QStringLiteral("startRecodeTime")), settings.value(QStringLiteral("times"))};
}

// An invalid variant writes nothing, which is how a case leaves one of the two entries missing.
void store(const QString& group, const QVariant& start, const QVariant& times)
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(group);
    if (start.isValid())
        settings.setValue(QStringLiteral("startRecodeTime"), start);
    if (times.isValid())
        settings.setValue(QStringLiteral("times"), times);
}

// Entries in the channel groups below are included, so an empty list means that nothing was
// recorded for any channel or user.
QStringList everythingUnderTessaro()
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("tessaro"));
    return settings.allKeys();
}

class FrequencyController : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        platform::testing::setSignedInUser(QString());
        setNow(kStart);
    }
    void TearDown() override
    {
        // One test switches the account service off, so it is switched on again here for the tests
        // that follow.
        platform::testing::setAccountSdkAvailable(true);
        platform::testing::setSignedInUser(QString());
        AmbrelTest::TearDown();
    }

    // Stops the suite's clock at `seconds` since the epoch.
    static void setNow(qint64 seconds)
    {
        platform::testing::setCurrentDateTime(QDateTime::fromSecsSinceEpoch(seconds));
    }
};

TEST_F(FrequencyController, OneDayTwoTimesAcrossTheDayBoundary)
{
    KOperationFrequencyController controller(nullptr, QStringLiteral("ch_a"));
    controller.setFrequency(1, 2);
    EXPECT_FALSE(controller.isLimited());
    controller.record();
    EXPECT_FALSE(controller.isLimited());
    // The second record raises the count but leaves the start alone, so the window runs from the
    // first show and not from the latest.
    setNow(kStart + 100);
    controller.record();
    EXPECT_TRUE(controller.isLimited());
    EXPECT_EQ(stored("tessaro/ch_a").start.toLongLong(), kStart);
    EXPECT_EQ(stored("tessaro/ch_a").times.toLongLong(), 2);

    // A one-day window covers kStart up to kStart + 86399 seconds. At kStart + 86400 it is over,
    // and the next record begins a new one with that moment as its start and a count of 1.
    setNow(kStart + kDay - 1);
    EXPECT_TRUE(controller.isLimited());
    setNow(kStart + kDay); // the window is over
    EXPECT_FALSE(controller.isLimited());
    controller.record();
    EXPECT_EQ(stored("tessaro/ch_a").start.toLongLong(), kStart + kDay);
    EXPECT_EQ(stored("tessaro/ch_a").times.toLongLong(), 1);
    EXPECT_FALSE(controller.isLimited());
}

// The first controller is destroyed before the second is made, so the count can come only from the
// settings. Two days later the three-day window still holds, and its single show is used up.
TEST_F(FrequencyController, AFreshControllerSeesTheStoredCount)
{
    {
        KOperationFrequencyController first(nullptr, QStringLiteral("ch_b"));
        first.setFrequency(3, 1);
        first.record();
    }
    KOperationFrequencyController second(nullptr, QStringLiteral("ch_b"));
    second.setFrequency(3, 1);
    setNow(kStart + 2 * kDay);
    EXPECT_TRUE(second.isLimited());
}

struct NoLimitCase
{
    const char* name;
    const char* key;
    int days;
    int times;
};

class FrequencyWithoutLimit : public FrequencyController, public ::testing::WithParamInterface<NoLimitCase>
{
};

TEST_P(FrequencyWithoutLimit, NeverLimitedAndNothingRecorded)
{
    const NoLimitCase& c = GetParam();
    const QString key = QString::fromLatin1(c.key);
    // An empty key would fall on the tessaro group itself, so the stored values are put there for
    // that case.
    const QString group = key.isEmpty() ? QStringLiteral("tessaro") : QStringLiteral("tessaro/") + key;
    // Even a full window stored beforehand does not limit.
    store(group, kStart, 50);

    KOperationFrequencyController controller(nullptr, key);
    controller.setFrequency(c.days, c.times);
    EXPECT_FALSE(controller.isLimited());
    controller.record();
    controller.record();
    EXPECT_FALSE(controller.isLimited());
    EXPECT_EQ(stored(group).times.toLongLong(), 50);
    EXPECT_EQ(stored(group).start.toLongLong(), kStart);
    // The two entries are the ones stored above, so record has added nothing under another group.
    EXPECT_EQ(everythingUnderTessaro().size(), 2);
}

// Zero or negative days, zero times, or an empty key each switch the limit off. -9999 is the value
// that an unset frequency reports.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrequencyWithoutLimit,
    ::testing::Values(NoLimitCase{"ZeroDays", "ch", 0, 2}, NoLimitCase{"ZeroTimes", "ch", 1, 0},
                      NoLimitCase{"NegativeDays", "ch", -3, 2}, NoLimitCase{"NeverSet", "ch", -9999, -9999},
                      NoLimitCase{"EmptyKey", "", 1, 1}),
    [](const ::testing::TestParamInfo<NoLimitCase>& info) { return std::string(info.param.name); });

TEST_F(FrequencyController, UnsetFrequencyIsTheDefault)
{
    KOperationFrequencyController controller(nullptr, QStringLiteral("ch"));
    EXPECT_EQ(controller.days(), -9999);
    EXPECT_EQ(controller.times(), -9999);
    controller.record();
    EXPECT_TRUE(everythingUnderTessaro().isEmpty());
}

struct StoredCase
{
    const char* name;
    QVariant start;
    QVariant times;
    bool limited;
    qint64 startAfterRecord;
    qint64 timesAfterRecord;
};

class FrequencyFromStoredValues : public FrequencyController, public ::testing::WithParamInterface<StoredCase>
{
};

// isLimited is asked before record, because record changes the stored values that the answer
// depends on.
TEST_P(FrequencyFromStoredValues, WindowFollowsTheStoredStart)
{
    const StoredCase& c = GetParam();
    store(QStringLiteral("tessaro/ch"), c.start, c.times);
    KOperationFrequencyController controller(nullptr, QStringLiteral("ch"));
    controller.setFrequency(1, 2);
    EXPECT_EQ(controller.isLimited(), c.limited);
    controller.record();
    EXPECT_EQ(stored("tessaro/ch").start.toLongLong(), c.startAfterRecord);
    EXPECT_EQ(stored("tessaro/ch").times.toLongLong(), c.timesAfterRecord);
}

// A start in the future counts as inside the window, and recording there goes from 2 to 3, so
// record itself does not stop at the limit. A missing, negative or unreadable start is outside it:
// the stored 5 is ignored and a new window starts at kStart with 1. A missing or unreadable count
// is taken as 0, and its start is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrequencyFromStoredValues,
    ::testing::Values(StoredCase{"StartInTheFutureIsInTheWindow", kStart + 1000, 2, true, kStart + 1000, 3},
                      StoredCase{"TimesWithoutStartIsOutsideTheWindow", QVariant(), 5, false, kStart, 1},
                      StoredCase{"NegativeStartIsOutsideTheWindow", -5, 5, false, kStart, 1},
                      StoredCase{"StartWithoutTimesCountsFromZero", kStart - 10, QVariant(), false,
                                 kStart - 10, 1},
                      StoredCase{"UnreadableTimesIsZero", kStart - 10, "many", false, kStart - 10, 1},
                      StoredCase{"UnreadableStartIsZero", "yesterday", 5, false, kStart, 1}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(FrequencyController, EachSignedInUserCountsInTheirOwnGroup)
{
    // One controller serves all the users below, so the user has to be looked up at each call and
    // not once at construction.
    KOperationFrequencyController controller(nullptr, QStringLiteral("ch_u"));
    controller.setFrequency(1, 2);

    platform::testing::setSignedInUser(QStringLiteral("u1"));
    controller.record();
    controller.record();
    EXPECT_TRUE(controller.isLimited());

    platform::testing::setSignedInUser(QStringLiteral("u2"));
    EXPECT_FALSE(controller.isLimited());
    controller.record();

    platform::testing::setSignedInUser(QString());
    EXPECT_FALSE(controller.isLimited());
    controller.record();

    // Known to the account service but not logged in: counted like nobody.
    platform::testing::setSignedInButNotLogined(QStringLiteral("u3"));
    controller.record();

    EXPECT_EQ(stored("tessaro/u1/ch_u").times.toLongLong(), 2);
    EXPECT_EQ(stored("tessaro/u2/ch_u").times.toLongLong(), 1);
    // Two shows landed here: the one with nobody signed in and the one by u3, who is not logged
    // in.
    EXPECT_EQ(stored("tessaro/ch_u").times.toLongLong(), 2);
    EXPECT_FALSE(stored("tessaro/u3/ch_u").times.isValid());
}

TEST_F(FrequencyController, WithoutAccountServiceNoUserGroup)
{
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    // A user is still set, but without the account service the id cannot be used, so the count
    // goes to the channel's plain group.
    platform::testing::setAccountSdkAvailable(false);
    KOperationFrequencyController controller(nullptr, QStringLiteral("ch_n"));
    controller.setFrequency(2, 5);
    controller.record();
    EXPECT_EQ(stored("tessaro/ch_n").times.toLongLong(), 1);
}

// The second process of CountHoldsAcrossProcesses: records one show in the parent's home folder,
// as the parent's user, with the real clock.
int recordOneShowInTheParentsHome()
{
    // The home folder and user are set before the controller is made, so it works on the parent's
    // settings from the start.
    platform::testing::setHomeFolder(qEnvironmentVariable(kChildHomeVariable));
    platform::testing::setSignedInUser(qEnvironmentVariable(kChildUserVariable));
    KOperationFrequencyController controller(nullptr, QStringLiteral("ch_x"));
    controller.setFrequency(1, 2);
    controller.record();
    return 0;
}

// Ties the function to the name that the test below passes to runChildRole; the two strings have
// to match.
const ChildRole kRecordOneShow("frequency-record-one-show", &recordOneShowInTheParentsHome);

TEST_F(FrequencyController, CountHoldsAcrossProcesses)
{
    platform::testing::resetClock(); // the child uses the real clock too
    platform::testing::setSignedInUser(QStringLiteral("shared_user"));
    KOperationFrequencyController controller(nullptr, QStringLiteral("ch_x"));
    controller.setFrequency(1, 2);
    controller.record();
    EXPECT_FALSE(controller.isLimited());

    QProcessEnvironment environment;
    environment.insert(QLatin1String(kChildHomeVariable), homePath());
    environment.insert(QLatin1String(kChildUserVariable), QStringLiteral("shared_user"));
    const ChildRun child = runChildRole("frequency-record-one-show", environment, kChildProcessTimeoutMs);
    ASSERT_TRUE(child.finished) << child.output.constData();
    ASSERT_EQ(child.exitCode, 0) << child.output.constData();

    // This controller was made before the child ran and has recorded one show itself. It is
    // limited now only because it reads the child's show from the settings again: 1 + 1 reaches
    // the limit of 2.
    EXPECT_TRUE(controller.isLimited());
    EXPECT_EQ(stored("tessaro/shared_user/ch_x").times.toLongLong(), 2);
}

} // namespace
