// Merging: 100 identical requests at once to the local server make one POST;
// the time to the last answer against the time of one request alone, on an
// empty home and on one whose settings hold 1,000 other answers. Both sides
// use the default cache setting on a fresh home and client per round (made
// untimed), so every round goes to the server once.

#include "benchlogging.h"
#include "benchratioreporter.h"
#include "benchsupport.h"

#include "knorvanedevserver.h"

#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/knorvanerecordcodec.h"
#include "opsconfig/norvanecachekey.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "qlx/kpluginssettings.h"
#include "qlx/qlxclock.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kCode = QStringLiteral("AMBB02");
constexpr int kMerged = 100;
constexpr int kAnswersDeadlineMs = 10000;
constexpr double kMergeGoal = 1.2;
constexpr int kPostsGoal = 1;
// Other answers stored in the settings of the fuller home.
constexpr int kStoredRecords = 1000;
// Rounds of each kind; each figure is their median.
constexpr int kRounds = 41;

QJsonObject fixture()
{
    const QJsonObject element{{QStringLiteral("type"), QStringLiteral("toast")},
                              {QStringLiteral("title"), QStringLiteral("merged")},
                              {QStringLiteral("rec_id"), QStringLiteral("rec-1")},
                              {QStringLiteral("rec_sign"), QStringLiteral("sig-1")}};
    return QJsonObject{{QStringLiteral("channel_code"), kCode},
                       {QStringLiteral("mk_key"), QStringLiteral("mk-1")},
                       {QStringLiteral("id"), 1},
                       {QStringLiteral("config"),
                        QJsonObject{{QStringLiteral("material"),
                                     QJsonArray{QJsonObject{{QStringLiteral("id"), 2},
                                                            {QStringLiteral("element"), element}}}}}}};
}

// A settings file holding `count` answers of other codes, valid for a day.
QByteArray storedSettings(int count)
{
    if (count == 0)
        return QByteArray();
    QTemporaryDir folder;
    const QByteArray old = qgetenv("AMBREL_HOME");
    qputenv("AMBREL_HOME", QFile::encodeName(folder.path()));
    {
        const KNorvaneRecordCodec codec(defaultNorvaneCacheKey());
        qlx::KPluginsSettings settings;
        for (int i = 0; i < count; ++i) {
            const QString code = QStringLiteral("AMBS%1").arg(i, 5, 10, QLatin1Char('0'));
            NorvaneCacheRecord record;
            record.data = QJsonObject{
                {QStringLiteral("values"),
                 QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("toast")},
                                        {QStringLiteral("channel_code"), code},
                                        {QStringLiteral("rec_id"), QStringLiteral("rec-%1").arg(i)}}}}};
            record.expiry = qlx::currentDateTime().addDays(1).toUTC();
            record.dc = QJsonObject{
                {QStringLiteral("values"), QJsonArray{QJsonObject{{QStringLiteral("channel_code"), code},
                                                                  {QStringLiteral("mk_key"), code}}}}};
            settings.beginGroup(KNorvaneConfig::settingsGroup(code));
            codec.writeRecord(record, settings);
            settings.endGroup();
        }
    }
    QFile file(qlx::KPluginsSettings::filePath());
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    qputenv("AMBREL_HOME", old);
    return content;
}

// The local server on a free port with one fixture, and the client pointed at it.
class Setup
{
public:
    bool start()
    {
        if (!m_fixtures.isValid())
            return false;
        QFile file(QDir(m_fixtures.path()).filePath(kCode + QStringLiteral(".json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(fixture()).toJson()) < 0)
            return false;
        file.close();
        server.setFixturesFolder(m_fixtures.path());
        if (!server.listen(0))
            return false;
        KDomainMgr* domains = KCoreApplication::instance()->getDomainMgr();
        if (!domains)
            return false;
        domains->setDomainUrl(QStringLiteral("norvane"), server.url().toString());
        return true;
    }

    // A fresh home and client: nothing cached in memory, and in the settings only `stored`.
    bool freshRound(const QByteArray& stored)
    {
        client.reset();
        // What the last round's home still holds goes out before it is removed.
        KxLoggerLite::flush();
        KDcInfoC::flush();
        m_home = std::make_unique<QTemporaryDir>();
        if (!m_home->isValid())
            return false;
        qputenv("AMBREL_HOME", QFile::encodeName(m_home->path()));
        if (!stored.isEmpty()) {
            QDir().mkpath(QFileInfo(qlx::KPluginsSettings::filePath()).absolutePath());
            QFile file(qlx::KPluginsSettings::filePath());
            if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size())
                return false;
        }
        client = std::make_unique<KNorvaneConfig>();
        server.clearRequests();
        return true;
    }

    // `count` identical requests with the default cache setting; how many got the
    // fixture, or -1 when not every answer came within the deadline.
    int sendAndWait(int count)
    {
        int answered = 0;
        int good = 0;
        NorVaneRequestInfo request;
        request.code = kCode;
        request.needRetry = false;
        request.receiver = &m_receiver;
        request.callback = [&answered, &good](NorVaneStatus status, const QList<QJsonObject>& list) {
            ++answered;
            if (status == NorVaneStatus::Success && list.size() == 1)
                ++good;
        };
        for (int i = 0; i < count; ++i)
            client->getConfigAsync(request);
        if (!bench::spinUntil([&] { return answered >= count; }, kAnswersDeadlineMs))
            return -1;
        return good;
    }

    KNorvaneDevServer server;
    std::unique_ptr<KNorvaneConfig> client;

private:
    QTemporaryDir m_fixtures;
    std::unique_ptr<QTemporaryDir> m_home;
    QObject m_receiver;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.empty()      ? -1
           : values.size() % 2 ? values[middle]
                               : (values[middle - 1] + values[middle]) / 2;
}

// Rounds of 100 identical requests and of one request, in turn, each on a fresh home and client; the
// medians of each kind's time to its last answer. Run in turn, a change of load meets both alike.
void BM_MergeRounds(benchmark::State& state)
{
    const QByteArray stored = storedSettings(int(state.range(0)));
    Setup setup;
    if (!setup.start()) {
        state.SkipWithError("local server did not start");
        return;
    }
    std::vector<double> mergedMs;
    std::vector<double> oneMs;
    int mostPosts = 0;
    const auto round = [&](int count, std::vector<double>* times) {
        if (!setup.freshRound(stored)) {
            state.SkipWithError("no fresh home");
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const int good = setup.sendAndWait(count);
        times->push_back(double(clock.nsecsElapsed()) / 1e6);
        if (good != count) {
            state.SkipWithError(good < 0 ? "not every answer came within the deadline"
                                         : "a request did not get the fixture");
            return false;
        }
        if (count > 1)
            mostPosts = qMax(mostPosts, setup.server.postCount());
        return true;
    };
    // One untimed round of each first: what the process pays once (the network plug-in, its first
    // connections) belongs to neither side.
    std::vector<double> warmUp;
    if (!round(kMerged, &warmUp) || !round(1, &warmUp))
        return;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            const bool mergedFirst = i % 2 == 0;
            if (!round(mergedFirst ? kMerged : 1, mergedFirst ? &mergedMs : &oneMs) ||
                !round(mergedFirst ? 1 : kMerged, mergedFirst ? &oneMs : &mergedMs))
                return;
        }
    }
    setup.client.reset();
    state.counters["merged_ms"] = median(mergedMs);
    state.counters["one_ms"] = median(oneMs);
    state.counters["posts"] = mostPosts;
    if (mostPosts != kPostsGoal)
        state.SkipWithError("identical requests were not merged into one POST");
}

} // namespace

int main(int argc, char** argv)
{
    const bench::HostProcess process(argc, argv);
    // One line per request of the server would drown the report.
    QLoggingCategory::setFilterRules(QStringLiteral("norvane.devserver=false"));

    if (!process.loggingLoaded())
        return 1;

    benchmark::Initialize(&argc, argv);
    for (int stored : {0, kStoredRecords})
        benchmark::RegisterBenchmark(("BM_MergeRounds_" + std::to_string(stored)).c_str(), BM_MergeRounds)
            ->Arg(stored)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int stored : {0, kStoredRecords}) {
        const std::string function = "BM_MergeRounds_" + std::to_string(stored);
        const std::string home =
            stored == 0 ? "empty home" : std::to_string(stored) + " other answers stored";
        reporter.printCounter(("POSTs for 100 identical requests (most in any round), " + home).c_str(),
                              function, "posts", kPostsGoal);
        reporter.printCounterRatio(
            ("100 merged requests, time to the last answer vs one request, " + home).c_str(), function,
            "merged_ms", "one_ms", kMergeGoal, "medians of " + std::to_string(kRounds) + " rounds each");
    }
    benchmark::Shutdown();
    return 0;
}
