// One reset returns every knob made in the process to its default and runs every hook: values
// first, then what forgets state, then what empties records.

#include "support/ambreltest.h"

#include "testing/logcapturestore.h"
#include "testing/skintesting.h"
#include "tuning/knob.h"
#include "tuning/moduleknobs.h"

#include <QStringList>

#include <memory>
#include <optional>

using platform::tuning::Knob;
using platform::tuning::ResetHook;

namespace {

TEST(Knobs, OneResetReturnsEveryKnobMadeSoFarToItsDefault)
{
    Knob<int> count{3};
    Knob<QString> name{QStringLiteral("first")};
    Knob<std::optional<quint32>> seed;
    count.set(7);
    name.update([](QString& value) { value += QStringLiteral(" and second"); });
    seed.set(42);
    platform::tuning::tipRequestTimeoutMs().set(60000);
    platform::testing::setDarkSkin(true);

    platform::tuning::resetAll();

    EXPECT_EQ(count.get(), 3);
    EXPECT_EQ(name.get(), QStringLiteral("first"));
    EXPECT_FALSE(seed.get().has_value());
    EXPECT_FALSE(platform::tuning::tipRequestTimeoutMs().get().has_value());
    EXPECT_FALSE(platform::testing::darkSkin());
}

TEST(Knobs, HooksSeeKnobsAtTheirDefaultsAndRecordsAreEmptiedLast)
{
    QStringList order;
    Knob<bool> available{true};
    available.set(false);
    Knob<QStringList> records;
    // Made before the hook that writes in it: a registration order alone would empty it first.
    const ResetHook emptied([&] { records.reset(); }, ResetHook::EmptiesRecords);
    const ResetHook forget([&] {
        order << (available.get() ? QStringLiteral("forgot with the knob back")
                                  : QStringLiteral("forgot with the knob set"));
        records.update([](QStringList& lines) { lines << QStringLiteral("a line the forgetting wrote"); });
    });

    platform::tuning::resetAll();

    EXPECT_EQ(order, QStringList{QStringLiteral("forgot with the knob back")});
    EXPECT_TRUE(records.get().isEmpty());
}

TEST(Knobs, KnobsThatWentAndKnobsMadeDuringAResetAreLeftAlone)
{
    int runs = 0;
    auto gone = std::make_unique<ResetHook>([&] { ++runs; });
    gone.reset();
    std::unique_ptr<Knob<int>> madeByTheHook;
    const ResetHook maker([&] {
        ++runs;
        if (madeByTheHook)
            return;
        madeByTheHook = std::make_unique<Knob<int>>(1);
        madeByTheHook->set(5);
    });

    platform::tuning::resetAll();
    ASSERT_TRUE(madeByTheHook);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(madeByTheHook->get(), 5); // made after the values' round

    platform::tuning::resetAll();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(madeByTheHook->get(), 1);
}

// What a test leaves behind is gone for the next one in the same process, in either order.
class KnobsAcrossTests : public testsupport::AmbrelTest
{
protected:
    void expectFresh()
    {
        EXPECT_FALSE(platform::tuning::retainShuffleSeed().get().has_value());
        EXPECT_FALSE(platform::tuning::norvaneRetryDelayMs().get().has_value());
        EXPECT_TRUE(platform::testing::LogCaptureStore::instance().lines().isEmpty());
    }
    void leaveBehind()
    {
        platform::tuning::retainShuffleSeed().set(7);
        platform::tuning::norvaneRetryDelayMs().set(250);
        platform::testing::LogCaptureStore::instance().append(QStringLiteral("info"), QStringLiteral("tag"),
                                                              QStringLiteral("a line"));
    }
};

TEST_F(KnobsAcrossTests, First)
{
    expectFresh();
    leaveBehind();
}

TEST_F(KnobsAcrossTests, Second)
{
    expectFresh();
    leaveBehind();
}

} // namespace
