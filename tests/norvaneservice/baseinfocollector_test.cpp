/*
 * Exercises BaseInfoCollector by calling its report methods and reading the events they post
 * through an EventCapture. A report posts its event at once, while memory, database and network
 * answers are also counted per kind and posted as totals when the collector is destroyed. The
 * tests therefore put the collector in an inner block, or under an owner that they delete, and
 * keep the capture outside it. Where only totals matter, the capture is cleared just before the
 * collector ends, which drops the immediate events.
 */
#include "opsconfig/norvaneservice/baseinfocollector.h"

#include "support/ambreltest.h"
#include "support/eventcapture.h"

#include <functional>
#include <memory>

namespace testsupport {
namespace {

using norvaneservice::BaseInfoCollector;

using CollectorTest = AmbrelTest;

// One row of the parameterised test: a call on a collector and the single event it must post. The
// report is a std::function so that each row can call a different method with its own arguments.
struct EventCase
{
    const char* name;
    std::function<void(BaseInfoCollector&)> report;
    const char* eventName;
    EventFields fields;
    // Expected value of the captured event's first number, which differs by kind: 1000 for cache
    // hits, 100 for network results and 0 for errors and merged requests.
    uint first;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of EventCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

class CollectorEvents : public AmbrelTest, public ::testing::WithParamInterface<EventCase>
{
};

TEST_P(CollectorEvents, EachReportPostsOneEventWithExactlyItsFields)
{
    EventCapture capture;
    {
        BaseInfoCollector collector;
        GetParam().report(collector);
        // Read while the collector is still alive. After its end a total would have joined the
        // list for the cache and network cases, and the size would no longer be 1.
        const QList<CapturedEvent> events = capture.events();
        ASSERT_EQ(events.size(), 1);
        const CapturedEvent& event = events.first();
        EXPECT_EQ(event.name, QString::fromLatin1(GetParam().eventName));
        EXPECT_TRUE(hasExactFields(event, GetParam().fields));
        EXPECT_EQ(event.first, GetParam().first);
        EXPECT_EQ(event.second, 0u);
        EXPECT_EQ(event.probability, 1.0);
        capture.clear();
    }
}

// The network row uses an elapsed time of 5000000000, beyond 32 bits, so a narrowing on the way to
// the event would show. The merged request is the one row without a backend field. Field names
// must match letter for letter, "requst_elapse" included. Each row's name becomes part of the test
// name, so it may hold only letters and digits and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Reports, CollectorEvents,
    ::testing::Values(
        EventCase{
            "MemoryCacheHit",
            [](BaseInfoCollector& c) { c.memoryCacheHit(QStringLiteral("a,b"), 12); },
            "norvane_get_data_result",
            {{"backend", "norvane_service"}, {"code", "a,b"}, {"type", "memory_cache"}, {"elapse", "12"}},
            1000},
        EventCase{"DbCacheHit",
                  [](BaseInfoCollector& c) { c.dbCacheHit(QStringLiteral("a"), 340); },
                  "norvane_get_data_result",
                  {{"backend", "norvane_service"}, {"code", "a"}, {"type", "db_cache"}, {"elapse", "340"}},
                  1000},
        EventCase{"NetworkResult",
                  [](BaseInfoCollector& c) { c.networkResult(QStringLiteral("a,b"), -7, 5000000000LL); },
                  "norvane_get_data_result",
                  {{"backend", "norvane_service"},
                   {"code", "a,b"},
                   {"type", "network_request"},
                   {"elapse", "5000000000"},
                   {"respcode", "-7"}},
                  100},
        EventCase{"RequestError",
                  [](BaseInfoCollector& c) { c.requestError(QStringLiteral("a"), 900, 5, 429); },
                  "norvane_request_error",
                  {{"backend", "norvane_service"},
                   {"code", "a"},
                   {"result", "5"},
                   {"elapse", "900"},
                   {"respcode", "429"}},
                  0},
        EventCase{"MergedRequestHasNoBackend",
                  [](BaseInfoCollector& c) { c.mergedRequest(QStringLiteral("a"), 77, 0, 0); },
                  "norvane_request_pending",
                  {{"code", "a"},
                   {"type", "pending_succ"},
                   {"elapse", "77"},
                   {"requst_elapse", "0"},
                   {"respcode", "0"}},
                  0}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// Turns the total events into short strings such as "db_cache count 1 avg 8", in posting order,
// and skips other events. It checks on the way what totals have in common. Those checks are EXPECT
// because a fatal ASSERT cannot be used in a function that returns a value.
QStringList totals(const QList<CapturedEvent>& events)
{
    QStringList out;
    for (const CapturedEvent& event : events) {
        if (event.name != QLatin1String("norvane_get_data_total"))
            continue;
        EXPECT_EQ(fieldValue(event, QStringLiteral("backend")), QStringLiteral("norvane_service"));
        EXPECT_EQ(event.first, 0u);
        // The four are backend, type, count and avgelapse; a further field would go unnoticed in
        // the string below.
        EXPECT_EQ(event.fields.size(), 4);
        out << QStringLiteral("%1 count %2 avg %3")
                   .arg(fieldValue(event, QStringLiteral("type")), fieldValue(event, QStringLiteral("count")),
                        fieldValue(event, QStringLiteral("avgelapse")));
    }
    return out;
}

// The three network times add up to 7000, and 7000 / 3 is cut to 2333. The response code does not
// matter for the count: 0 and 200 fall into the same total. The memory total comes first although
// its hit was reported last, so the order is one of kinds and not of calls.
TEST_F(CollectorTest, TotalsAtTheEndOnlyForKindsThatWereSeenInOrder)
{
    EventCapture capture;
    {
        BaseInfoCollector collector;
        collector.networkResult(QStringLiteral("a"), 0, 1000);
        collector.networkResult(QStringLiteral("a"), 0, 2000);
        collector.networkResult(QStringLiteral("a"), 200, 4000);
        collector.memoryCacheHit(QStringLiteral("a"), 10);
        // Errors and merged requests are not answers of a kind.
        collector.requestError(QStringLiteral("a"), 5, 1, 500);
        collector.mergedRequest(QStringLiteral("a"), 5, 0, 0);
        // Drops the six immediate events; the totals are posted at the closing brace, after this.
        capture.clear();
    }
    EXPECT_EQ(totals(capture.events()),
              QStringList({"memory_cache count 1 avg 10", "network_request count 3 avg 2333"}));
}

TEST_F(CollectorTest, OnlyMemoryHitsGiveOneTotal)
{
    EventCapture capture;
    {
        BaseInfoCollector collector;
        collector.memoryCacheHit(QStringLiteral("a"), 3);
        collector.memoryCacheHit(QStringLiteral("b"), 4);
        capture.clear();
    }
    // The average is a whole number, cut and not rounded: (3 + 4) / 2 gives 3.
    EXPECT_EQ(totals(capture.events()), QStringList({"memory_cache count 2 avg 3"}));
    // Rules out totals with a count of 0 for the two kinds that were not seen.
    EXPECT_EQ(capture.events().size(), 1);
}

TEST_F(CollectorTest, NothingSeenPostsNothing)
{
    EventCapture capture;
    {
        BaseInfoCollector collector;
    }
    EXPECT_TRUE(capture.events().isEmpty());
}

// Two collectors alive at once must not share counts. With shared ones the inner total would be
// count 2 avg 5 instead of count 1 avg 8.
TEST_F(CollectorTest, EachCollectorCountsOnItsOwn)
{
    EventCapture capture;
    {
        BaseInfoCollector channels;
        {
            BaseInfoCollector preRequest;
            preRequest.dbCacheHit(QStringLiteral("preqeust"), 8);
            channels.dbCacheHit(QStringLiteral("a"), 2);
            // Removes the immediate events of both collectors, so that the end of the inner block
            // leaves just the total of preRequest.
            capture.clear();
        }
        EXPECT_EQ(totals(capture.events()), QStringList({"db_cache count 1 avg 8"}));
        capture.clear();
    }
    EXPECT_EQ(totals(capture.events()), QStringList({"db_cache count 1 avg 2"}));
}

// Adding the two largest qint64 values would be signed overflow, which is undefined. The expected
// average, the maximum divided by 2, is what a sum held at the maximum gives for two reports; it
// is not the true mean, which would be the maximum itself.
TEST_F(CollectorTest, SummedTimesThatWouldOverflowStayDefined)
{
    EventCapture capture;
    {
        BaseInfoCollector collector;
        collector.networkResult(QStringLiteral("a"), 0, std::numeric_limits<qint64>::max());
        collector.networkResult(QStringLiteral("a"), 0, std::numeric_limits<qint64>::max());
        capture.clear();
    }
    EXPECT_EQ(
        totals(capture.events()),
        QStringList(
            {QStringLiteral("network_request count 2 avg %1").arg(std::numeric_limits<qint64>::max() / 2)}));
}

TEST_F(CollectorTest, WithoutDataCollectionReportsAndTotalsAreDropped)
{
    EventCapture capture;
    {
        // Declared before the collector and so destroyed after it: collection is still off when
        // the collector's destructor would post its totals.
        NoDataCollection off;
        BaseInfoCollector collector;
        collector.memoryCacheHit(QStringLiteral("a"), 1);
        collector.requestError(QStringLiteral("a"), 1, 1, 1);
    }
    EXPECT_TRUE(capture.events().isEmpty());
}

// The collector is a QObject child, so deleting the parent deletes it and posts its totals. The
// test must not delete it itself.
TEST_F(CollectorTest, ConfigurationOwnsItsCollector)
{
    EventCapture capture;
    auto owner = std::make_unique<QObject>();
    auto* collector = new BaseInfoCollector(owner.get());
    collector->dbCacheHit(QStringLiteral("a"), 6);
    // Has to come before the reset, which posts the total that is checked below.
    capture.clear();
    owner.reset();
    EXPECT_EQ(totals(capture.events()), QStringList({"db_cache count 1 avg 6"}));
}

} // namespace
} // namespace testsupport
