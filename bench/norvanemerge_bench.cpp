// Merging: 100 identical requests at once to the local server make one POST;
// the time to the last answer against the time of one request alone.

#include "benchratioreporter.h"

#include "knorvanedevserver.h"

#include "opsconfig/knorvaneconfig.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kCode = QStringLiteral("AMBB02");
constexpr int kMerged = 100;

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
        client = std::make_unique<KNorvaneConfig>();
        return true;
    }

    // `count` identical requests that skip the cache (so every round goes to the server);
    // how many got the fixture. Waits for every answer, failures included.
    int sendAndWait(int count)
    {
        int answered = 0;
        int good = 0;
        NorVaneRequestInfo request;
        request.code = kCode;
        request.noCache = true;
        request.needRetry = false;
        request.receiver = &m_receiver;
        request.callback = [&answered, &good](NorVaneStatus status, const QList<QJsonObject>& list) {
            ++answered;
            if (status == NorVaneStatus::Success && list.size() == 1)
                ++good;
        };
        for (int i = 0; i < count; ++i)
            client->getConfigAsync(request);
        while (answered < count)
            QCoreApplication::processEvents();
        return good;
    }

    KNorvaneDevServer server;
    std::unique_ptr<KNorvaneConfig> client;

private:
    QTemporaryDir m_fixtures;
    QObject m_receiver;
};

void BM_Merged100(benchmark::State& state)
{
    Setup setup;
    if (!setup.start()) {
        state.SkipWithError("local server did not start");
        return;
    }
    int mostPosts = 0;
    for (auto _ : state) {
        setup.server.clearRequests();
        if (setup.sendAndWait(kMerged) != kMerged) {
            state.SkipWithError("a request did not get the fixture");
            break;
        }
        mostPosts = qMax(mostPosts, setup.server.postCount());
    }
    state.counters["posts"] = mostPosts;
    if (!state.error_occurred() && mostPosts != 1)
        state.SkipWithError("identical requests were not merged into one POST");
}
BENCHMARK(BM_Merged100)->Unit(benchmark::kMicrosecond);

void BM_OneRequest(benchmark::State& state)
{
    Setup setup;
    if (!setup.start()) {
        state.SkipWithError("local server did not start");
        return;
    }
    for (auto _ : state) {
        if (setup.sendAndWait(1) != 1) {
            state.SkipWithError("the request did not get the fixture");
            break;
        }
    }
}
BENCHMARK(BM_OneRequest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("AMBREL_HOME", QFile::encodeName(home.path()));
    KCoreApplication app(argc, argv);
    // One line per request of the server would drown the report.
    QLoggingCategory::setFilterRules(QStringLiteral("norvane.devserver=false"));

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printCounter("POSTs for 100 identical requests (most in any round)", "BM_Merged100", "posts");
    reporter.printRatio("100 merged requests, time to the last answer vs one request", "BM_Merged100",
                        "BM_OneRequest", 1.2);
    benchmark::Shutdown();
    return 0;
}
