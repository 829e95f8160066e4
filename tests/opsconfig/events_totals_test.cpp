// The totals of a process, posted once when the application quits, before the
// module manager ends.

#include "cachetest.h"

#include "core/ambrelmgr.h"
#include "opsconfig/knorvaneinfocollector.h"
#include "support/eventloop.h"

#include "qlx/qlxclock.h"

#include <QPointer>

using namespace testsupport;

namespace {

const QString kTotal = QStringLiteral("norvane_get_data_total");

// Feeds known numbers of cache answers and replies to a client, then runs a quit cycle and
// inspects the totals it posts.
class TotalEvents : public CacheTest
{
protected:
    // `count` answers from the kept answer of one code.
    void answerFromCache(KNorvaneConfig* client, int count)
    {
        // Seeded even when `count` is 0; the loop then sends nothing and the cache counter stays
        // at zero.
        client->_saveCache(QStringLiteral("TT"), qlx::currentDateTime().addSecs(600), {config("TT")},
                           {reportMap("TT")}, {}, QLatin1String(kUser));
        AnswerRecorder recorder;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(client->getConfigAsync(recorder.request(QStringLiteral("TT"))));
        ASSERT_TRUE(waitForAnswers(recorder, count));
        // No post reached the server, so all `count` answers came from the cache and none can add
        // to the request total.
        ASSERT_EQ(m_server.postCount(), 0);
    }
};

TEST_F(TotalEvents, TotalsOfCacheAnswersAndRepliesAtQuit)
{
    const EventFields cache2{{QStringLiteral("backend"), QStringLiteral("solvix")},
                             {QStringLiteral("count"), QStringLiteral("2")},
                             {QStringLiteral("type"), QStringLiteral("fromcache")}};
    // The replies 10, 20 and 31 sum to 61, and 61 / 3 in integer division gives the average of 20.
    const EventFields requests3{{QStringLiteral("backend"), QStringLiteral("solvix")},
                                {QStringLiteral("count"), QStringLiteral("3")},
                                {QStringLiteral("type"), QStringLiteral("fromrequest")},
                                {QStringLiteral("avgelapse"), QStringLiteral("20")}};
    const struct
    {
        const char* name;
        int cacheAnswers;
        QList<qint64> replies;
        QList<EventFields> expected;
    } cases[] = {
        {"nothing", 0, {}, {}},
        {"cache only", 2, {}, {cache2}},
        {"replies only, integer average", 0, {10, 20, 31}, {requests3}},
        {"both, cache first", 2, {10, 20, 31}, {cache2, requests3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Quitting does not reset the counters, so each case needs a new client to start from
        // zero.
        m_client = std::make_unique<KNorvaneConfig>();
        answerFromCache(m_client.get(), c.cacheAnswers);
        // Elapsed times go straight to the collector, which makes the average exact and needs no
        // server.
        for (const qint64 elapsed : c.replies)
            m_client->collector()->addRequest(elapsed);
        m_events.clear();

        runQuitCycle();
        const QList<CapturedEvent> totals = m_events.named(kTotal);
        ASSERT_EQ(totals.size(), c.expected.size());
        for (int i = 0; i < totals.size(); ++i) {
            EXPECT_TRUE(hasExactFields(totals.at(i), c.expected.at(i)));
            EXPECT_EQ(totals.at(i).first, 0u);
            EXPECT_EQ(totals.at(i).second, 0u);
            EXPECT_EQ(totals.at(i).probability, 1.0);
        }

        // The second cycle must stay silent although the cache count is still there, so posting
        // once cannot depend on the counters being cleared.
        m_events.clear();
        runQuitCycle();
        EXPECT_TRUE(m_events.named(kTotal).isEmpty()) << "totals posted twice";
        EXPECT_EQ(m_client->collector()->cacheCount(), c.cacheAnswers) << "counters are not reset";
    }
}

// Covers the client owned by the module manager, whose totals have to go out before the quit
// destroys it.
TEST_F(TotalEvents, ManagersClientPostsItsTotalsOnceBeforeTheManagerEnds)
{
    // The fixture's own client goes first, leaving the manager's as the one whose totals are
    // counted.
    m_client.reset();
    // QPointer turns null when the object is destroyed, so the check after the quit never touches
    // a dead manager.
    QPointer<AmbrelMgr> manager = AmbrelMgr::instance();
    answerFromCache(manager->norvaneConfig(), 3);
    m_events.clear();

    runQuitCycle();
    EXPECT_TRUE(manager.isNull()) << "the manager outlived the quit";
    const QList<CapturedEvent> totals = m_events.named(kTotal);
    // Three cache answers and no replies give a single "fromcache" event with count 3.
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(fieldValue(totals.first(), QStringLiteral("count")), QStringLiteral("3"));
    EXPECT_EQ(fieldValue(totals.first(), QStringLiteral("type")), QStringLiteral("fromcache"));
}

} // namespace
