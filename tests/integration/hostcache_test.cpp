// The sample host run twice on the same home folder: the second run answers
// from the settings cache the first one left.

#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/samplehostrun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

// Two codes in one request. The same joined string is later compared with an event's "code" field,
// so the order and the comma matter.
const QString kCode = QStringLiteral("AMBRPNL001,AMBRDLG001");

class SampleHostCache : public AmbrelTest
{
protected:
    // The answer line of `ambrel-host get code`; an empty object when the run failed.
    QJsonObject get(QByteArray* err, const QString& code = kCode)
    {
        const HostRun run = runSampleHost(homePath(), {QStringLiteral("get"), code});
        *err = run.err;
        if (run.exitCode != 0)
            return QJsonObject();
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        return lines.size() == 1 ? QJsonDocument::fromJson(lines.first()).object() : QJsonObject();
    }

    static QList<CapturedEvent> ofType(const QList<CapturedEvent>& events, const QString& type)
    {
        return eventsWith(events, QStringLiteral("norvane_get_data_result"), QStringLiteral("type"), type);
    }
};

TEST_F(SampleHostCache, SecondRunAnswersFromTheSettingsCache)
{
    QByteArray err;
    const QJsonObject first = get(&err);
    // An empty object from a failed run stops the test here, because its missing status is
    // undefined and not equal to 0.
    ASSERT_EQ(first.value(QStringLiteral("status")), 0) << err.constData();
    ASSERT_EQ(first.value(QStringLiteral("objects")).toArray().size(), 2);
    const QList<CapturedEvent> firstEvents = eventsFromFile();
    // The request gives two result events for the two codes, while the cache load below gives a
    // single event carrying the joined codes.
    EXPECT_EQ(ofType(firstEvents, QStringLiteral("fromrequest")).size(), 2);
    EXPECT_TRUE(ofType(firstEvents, QStringLiteral("fromlocalcache")).isEmpty());

    const QJsonObject second = get(&err);
    ASSERT_EQ(second.value(QStringLiteral("status")), 0) << err.constData();
    EXPECT_EQ(second.value(QStringLiteral("objects")), first.value(QStringLiteral("objects")));

    // The file still holds the first run's events, so they are skipped by count: with 5 events
    // from the first run, the second run's begin at index 5.
    const QList<CapturedEvent> secondEvents = eventsFromFile().mid(firstEvents.size());
    const QList<CapturedEvent> loaded = ofType(secondEvents, QStringLiteral("fromlocalcache"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(fieldValue(loaded.first(), QStringLiteral("code")), kCode);
    EXPECT_TRUE(ofType(secondEvents, QStringLiteral("fromrequest")).isEmpty())
        << "the service was asked again";
    EXPECT_TRUE(
        eventsWith(secondEvents, QStringLiteral("norvane_request_error"), QStringLiteral("code"), kCode)
            .isEmpty());

    // The host quits through the event loop, so each run posts its totals once.
    const auto totals = [](const QList<CapturedEvent>& events, const QString& type) {
        return eventsWith(events, QStringLiteral("norvane_get_data_total"), QStringLiteral("type"), type);
    };
    ASSERT_EQ(totals(firstEvents, QStringLiteral("fromrequest")).size(), 1);
    // The total is 1 although two result events were recorded, so the two codes went out as one
    // request.
    EXPECT_EQ(fieldValue(totals(firstEvents, QStringLiteral("fromrequest")).first(), QStringLiteral("count")),
              QStringLiteral("1"));
    EXPECT_TRUE(totals(firstEvents, QStringLiteral("fromcache")).isEmpty());
    // The total's type is "fromcache", while the result event for the same load says
    // "fromlocalcache".
    ASSERT_EQ(totals(secondEvents, QStringLiteral("fromcache")).size(), 1);
    EXPECT_TRUE(totals(secondEvents, QStringLiteral("fromrequest")).isEmpty());
}

// A run whose answer outdates another code (a taint) ends on the answer's
// turn: the next run still asks the service for that code.
TEST_F(SampleHostCache, ATaintOfOneRunOutdatesItsCodeForTheNext)
{
    const QString outdated = QStringLiteral("AMBRDLG001");
    QByteArray err;
    ASSERT_EQ(get(&err, outdated).value(QStringLiteral("status")), 0) << err.constData();
    ASSERT_EQ(get(&err, QStringLiteral("AMBRTNT001")).value(QStringLiteral("status")), 0) << err.constData();
    const int before = eventsFromFile().size();

    ASSERT_EQ(get(&err, outdated).value(QStringLiteral("status")), 0) << err.constData();
    const QList<CapturedEvent> third = eventsFromFile().mid(before);
    EXPECT_EQ(ofType(third, QStringLiteral("fromrequest")).size(), 1) << "answered from the outdated cache";
}

} // namespace
