// The update engine on its own: what it refuses to send, and that a sent
// request is answered once even without a parser for its answer.

#include "servicetest.h"

#include "opsconfig/norvaneservice/configuration.h"
#include "opsconfig/norvaneservice/netfetcher.h"
#include "opsconfig/norvaneservice/updateengine.h"

#include "support/eventloop.h"

#include <QVariantMap>

namespace testsupport {
namespace {

using norvaneservice::UpdateEngine;

// A configuration whose parts a test picks; none of them owned.
class PickedConfiguration : public norvaneservice::Configuration
{
public:
    bool isMemoryCacheEnabled() override { return true; }
    norvaneservice::DatabaseService* database() override { return nullptr; }
    // Without a parser factory the engine can receive an answer but has nothing to read it with,
    // which is the case the second test sets up.
    norvaneservice::DataPrarserFactory* parserFactory() override { return nullptr; }
    QVariantMap options() override { return {}; }
    norvaneservice::NetFetcher* fetcher() override { return fetcherPart; }
    QString url() override { return address; }
    int timeout() override { return 3000; }
    norvaneservice::InfoCollector* infoCollector() override { return nullptr; }

    // Null and empty by default, so a test fills in just the parts it wants present. What it
    // points to must outlive the requests made with it.
    norvaneservice::NetFetcher* fetcherPart = nullptr;
    QString address;
};

// Takes the loopback server and its setup from the base; no service is built, since neither test
// calls service().
class UpdateEngineTest : public ServiceTest
{
};

TEST_F(UpdateEngineTest, RequestsThatCannotBeSentAreRefusedAndNeverAnswered)
{
    UpdateEngine engine;
    int answers = 0;
    const auto completion = [&answers](int, const QString&, const QList<norvaneservice::OpData>&,
                                       const QList<norvaneservice::ExpirePayload>&, int) { ++answers; };
    norvaneservice::NetFetcher fetcher;
    PickedConfiguration noFetcher;
    noFetcher.address = server.url(QLatin1String(kActivityPath)).toString();
    PickedConfiguration noAddress;
    noAddress.fetcherPart = &fetcher;

    EXPECT_FALSE(engine.update(nullptr, {{"A"}, {}, {}, {}}, completion));
    EXPECT_FALSE(engine.update(&noFetcher, {{"A"}, {}, {}, {}}, completion));
    EXPECT_FALSE(engine.update(&noAddress, {{"A"}, {}, {}, {}}, completion));
    drainPostedEvents();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateEngineTest, AnswerWithoutAParserIsStillAnsweredAsInvalid)
{
    server.setResponse(QLatin1String(kActivityPath), ok({item("A", "a")}));
    UpdateEngine engine;
    norvaneservice::NetFetcher fetcher;
    PickedConfiguration config;
    config.fetcherPart = &fetcher;
    config.address = server.url(QLatin1String(kActivityPath)).toString();
    QList<int> statuses;
    ASSERT_TRUE(
        engine.update(&config, {{"A"}, {}, {}, {}},
                      [&statuses](int status, const QString&, const QList<norvaneservice::OpData>& items,
                                  const QList<norvaneservice::ExpirePayload>&, int) {
                          EXPECT_TRUE(items.isEmpty());
                          statuses << status;
                      }));
    ASSERT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }));
    drainPostedEvents();
    EXPECT_EQ(statuses, QList<int>({UpdateEngine::kInvalidAnswer}));
}

} // namespace
} // namespace testsupport
