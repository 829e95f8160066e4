// The GUI thread's longest wait while another process holds the operations
// database in exclusive locking mode as the service starts: a fresh service
// answers a few channel codes from the local server (each first looked for in
// memory and the database), then one synchronous look-up, then ends. The
// same round with the file free is the baseline. A heartbeat timer on the GUI
// thread measures the longest time between two turns of its event loop.

#include "benchlogging.h"
#include "benchratioreporter.h"
#include "benchsupport.h"

#include "knorvanedevserver.h"

#include "opsconfig/norvaneservice/db/databaseservice.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

constexpr int kCodes = 4;
constexpr int kAnswerDeadlineMs = 60000;
constexpr int kHolderDeadlineMs = 10000;
constexpr int kHeartbeatMs = 1;
// The GUI thread waits at most 200 ms at a time for a busy file; the rest is
// the turn's own work and the machine's scheduling.
constexpr double kLongestWaitGoalMs = 250;

QString code(int i)
{
    return QStringLiteral("AMBLOCK%1").arg(i);
}

QJsonObject fixture(const QString& channel)
{
    const QJsonObject element{{QStringLiteral("type"), QStringLiteral("toast")},
                              {QStringLiteral("title"), QStringLiteral("locked")}};
    return QJsonObject{{QStringLiteral("channel_code"), channel},
                       {QStringLiteral("mk_key"), QStringLiteral("mk-") + channel},
                       {QStringLiteral("id"), 1},
                       {QStringLiteral("max_age_sec"), 600},
                       {QStringLiteral("config"),
                        QJsonObject{{QStringLiteral("material"),
                                     QJsonArray{QJsonObject{{QStringLiteral("id"), 2},
                                                            {QStringLiteral("element"), element}}}}}}};
}

// The longest time between two turns of the GUI thread's event loop while it lives.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kHeartbeatMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
        m_timer.start();
    }

    // Counts the time since the last turn too: work done outside the loop is a wait.
    qint64 longestMs()
    {
        beat();
        return m_longestMs;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.elapsed();
        m_longestMs = qMax(m_longestMs, now - m_lastMs);
        m_lastMs = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    qint64 m_longestMs = 0;
};

class Setup
{
public:
    bool start()
    {
        if (!m_fixtures.isValid())
            return false;
        for (int i = 0; i < kCodes; ++i) {
            QFile file(QDir(m_fixtures.path()).filePath(code(i) + QStringLiteral(".json")));
            if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(fixture(code(i))).toJson()) < 0)
                return false;
        }
        server.setFixturesFolder(m_fixtures.path());
        if (!server.listen(0))
            return false;
        KDomainMgr* domains = KCoreApplication::instance()->getDomainMgr();
        if (!domains)
            return false;
        domains->setDomainUrl(QStringLiteral("norvane"), server.url().toString());
        return true;
    }

    // A fresh home; with `held`, its database file held by another process.
    bool freshHome(bool held)
    {
        releaseHolder();
        KxLoggerLite::flush();
        KDcInfoC::flush();
        m_home = std::make_unique<QTemporaryDir>();
        if (!m_home->isValid())
            return false;
        qputenv("AMBREL_HOME", QFile::encodeName(m_home->path()));
        return !held || hold(norvaneservice::DatabaseService::databasePath());
    }

    // One round of a fresh service; the longest wait of the GUI thread in ms,
    // or -1 when an answer did not come or was not the fixture.
    qint64 round()
    {
        Heartbeat heartbeat;
        auto service = std::make_unique<norvaneservice::KNorvaneServiceImp>();
        int good = 0;
        for (int i = 0; i < kCodes; ++i) {
            bool answered = false;
            const NorvaneServiceCallback callback(
                &m_receiver, [&](int status, const QString&, const QMap<QString, QJsonObject>& items) {
                    answered = true;
                    if (status == 0 && items.contains(code(i)))
                        ++good;
                });
            if (!service->GetConfigAsync({code(i)}, QString(), {}, callback) ||
                !bench::spinUntil([&] { return answered; }, kAnswerDeadlineMs))
                return -1;
        }
        service->GetConfig(code(kCodes), QJsonObject());
        service.reset();
        QCoreApplication::processEvents();
        return good == kCodes ? heartbeat.longestMs() : -1;
    }

    void releaseHolder()
    {
        if (m_holder.state() == QProcess::NotRunning)
            return;
        m_holder.closeWriteChannel();
        m_holder.waitForFinished(kHolderDeadlineMs);
    }

    KNorvaneDevServer server;

private:
    bool hold(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_holder.start(bench::binaryPath(QStringLiteral("norvane-db-holder")), {path});
        if (!m_holder.waitForStarted(kHolderDeadlineMs))
            return false;
        while (!m_holder.canReadLine()) {
            if (!m_holder.waitForReadyRead(kHolderDeadlineMs))
                return false;
        }
        return m_holder.readLine().trimmed() == "held";
    }

    QTemporaryDir m_fixtures;
    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_holder;
    QObject m_receiver;
};

void runRounds(benchmark::State& state, bool held)
{
    Setup setup;
    if (!setup.start()) {
        state.SkipWithError("local server did not start");
        return;
    }
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = setup.freshHome(held);
        state.ResumeTiming();
        if (!fresh) {
            state.SkipWithError(held ? "the other process could not hold the file" : "no fresh home");
            break;
        }
        const qint64 wait = setup.round();
        if (wait < 0) {
            state.SkipWithError("an answer did not come from the local server");
            break;
        }
        longest = qMax(longest, wait);
    }
    setup.releaseHolder();
    state.counters["longest_wait_ms"] = double(longest);
}

void BM_StartWhileAnotherProcessHoldsTheDatabase(benchmark::State& state)
{
    runRounds(state, true);
}
BENCHMARK(BM_StartWhileAnotherProcessHoldsTheDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartOnAFreeDatabase(benchmark::State& state)
{
    runRounds(state, false);
}
BENCHMARK(BM_StartOnAFreeDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    const bench::HostProcess process(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("norvane.devserver=false"));
    if (!process.loggingLoaded())
        return 1;

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printCounter("GUI thread's longest wait, database held by another process (ms)",
                          "BM_StartWhileAnotherProcessHoldsTheDatabase", "longest_wait_ms",
                          kLongestWaitGoalMs);
    reporter.printCounter("GUI thread's longest wait, database free (ms, baseline)",
                          "BM_StartOnAFreeDatabase", "longest_wait_ms");
    benchmark::Shutdown();
    return 0;
}
