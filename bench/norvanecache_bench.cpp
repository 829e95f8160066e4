// The older client's cache: an answer kept in memory, and one a new process
// reads from the settings, each against the least work the same answer needs.

#include "benchratioreporter.h"
#include "benchsupport.h"

#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/norvanecachekey.h"

#include "host/kcoreapplication.h"
#include "qlx/kpluginssettings.h"
#include "qlx/mlavo.h"
#include "qlx/qlxclock.h"
#include "vmolite/kdcinfoc.h"
#include "vmolite/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kCode = QStringLiteral("AMBB01");
constexpr int kObjects = 3;
// A fixture of the resource pack: what `ambrel-host get` answers on a warm home.
const QString kHostCode = QStringLiteral("AMBRTXL001");
constexpr int kAnswerDeadlineMs = 5000;
constexpr int kProcessDeadlineMs = 30000;
// With TZ set to a zone file, glibc reads the zone once instead of looking at
// /etc/localtime on every conversion.
const char kZoneSet[] = ":/etc/localtime";

// Goals: ratios of the same run.
constexpr double kMemoryHitGoal = 1.5;
constexpr double kSettingsHitGoal = 1.5;
constexpr double kZoneGoal = 1.1;

QList<QJsonObject> objects()
{
    QList<QJsonObject> list;
    for (int i = 0; i < kObjects; ++i)
        list << QJsonObject{{QStringLiteral("type"), QStringLiteral("toast")},
                            {QStringLiteral("title"), QStringLiteral("title %1").arg(i)},
                            {QStringLiteral("channel_code"), kCode},
                            {QStringLiteral("mk_key"), QStringLiteral("mk-%1").arg(i)},
                            {QStringLiteral("rec_id"), QStringLiteral("rec-%1").arg(i)}};
    return list;
}

QList<QVariantMap> reportMaps()
{
    QList<QVariantMap> maps;
    for (int i = 0; i < kObjects; ++i)
        maps << QVariantMap{{QStringLiteral("channel_code"), kCode},
                            {QStringLiteral("activity_id"), QString::number(i)},
                            {QStringLiteral("mk_key"), QStringLiteral("mk-%1").arg(i)}};
    return maps;
}

void keepAnswer(KNorvaneConfig& client)
{
    client._saveCache(kCode, qlx::currentDateTime().addDays(1), objects(), reportMaps(), {}, QString());
}

struct Receiver
{
    QObject object;
    bool returned = false; // getConfigAsync returned
    bool answered = false;
    bool early = false;     // an answer came before getConfigAsync returned
    bool fromCache = false; // the answer was the kept one

    void reset() { returned = answered = early = fromCache = false; }

    NorVaneRequestInfo request()
    {
        NorVaneRequestInfo info;
        info.code = kCode;
        info.receiver = &object;
        // Any answer ends the wait: a miss goes to the network and fails there.
        info.callback = [this](NorVaneStatus status, const QList<QJsonObject>& list) {
            early = early || !returned;
            answered = true;
            fromCache = status == NorVaneStatus::Success && list.size() == kObjects;
        };
        return info;
    }
};

// Lines of the events file now.
int eventLines()
{
    QFile file(KDcInfoC::eventsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

// Events one memory hit writes, measured untimed so the baseline writes as many.
int eventsPerMemoryHit(KNorvaneConfig& client, Receiver& receiver)
{
    constexpr int kProbes = 10;
    const NorVaneRequestInfo request = receiver.request();
    const int before = eventLines();
    for (int i = 0; i < kProbes; ++i) {
        receiver.reset();
        client.getConfigAsync(request);
        receiver.returned = true;
        if (!bench::spinUntil([&] { return receiver.answered; }, kAnswerDeadlineMs))
            return -1;
    }
    return (eventLines() - before + kProbes / 2) / kProbes;
}

void memoryCacheHit(benchmark::State& state, const char* zone)
{
    const bench::ZoneVariable zoneVariable(zone);
    KNorvaneConfig client;
    keepAnswer(client);
    Receiver receiver;
    const NorVaneRequestInfo request = receiver.request();
    // The first request loads the record; every later one is a memory hit.
    const int events = eventsPerMemoryHit(client, receiver);
    if (events < 0) {
        state.SkipWithError("no answer within the deadline");
        return;
    }
    const bench::OpenWatch settingsReads(QFileInfo(qlx::KPluginsSettings::filePath()).absolutePath());
    for (auto _ : state) {
        receiver.reset();
        client.getConfigAsync(request);
        receiver.returned = true;
        if (!bench::spinUntil([&] { return receiver.answered; }, kAnswerDeadlineMs)) {
            state.SkipWithError("no answer within the deadline");
            break;
        }
        if (!receiver.fromCache || receiver.early) {
            state.SkipWithError(receiver.early ? "answered before getConfigAsync returned"
                                               : "the kept answer was not used");
            break;
        }
    }
    state.counters["events"] = events;
    state.counters["settings_opens"] = settingsReads.opens();
    if (!state.error_occurred() && settingsReads.opens() > 0)
        state.SkipWithError("a memory hit opened the settings");
}

void BM_MemoryCacheHit(benchmark::State& state)
{
    memoryCacheHit(state, nullptr);
}
BENCHMARK(BM_MemoryCacheHit);

void BM_MemoryCacheHitZoneSet(benchmark::State& state)
{
    memoryCacheHit(state, kZoneSet);
}
BENCHMARK(BM_MemoryCacheHitZoneSet);

// What a memory hit cannot avoid: the look-up in a hash on a later turn of the
// event loop, the answer on the turn after, two log lines with a local time
// stamp and the hit's events written to an open, buffered file.
void BM_MemoryCacheHitBaseline(benchmark::State& state)
{
    QHash<QString, QList<QJsonObject>> answers;
    answers.insert(kCode, objects());
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("lines")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot open a file");
        return;
    }
    const int events = int(state.range(0));
    // A local time stamp to the millisecond, the date part made once per second.
    const qint64 utcOffsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    qint64 stampSecond = -1;
    QString stampPrefix;
    const auto logLine = [&](const QString& text) {
        const qint64 local = QDateTime::currentMSecsSinceEpoch() + utcOffsetMs;
        if (local / 1000 != stampSecond) {
            stampSecond = local / 1000;
            stampPrefix = QDateTime::fromSecsSinceEpoch(stampSecond, Qt::UTC)
                              .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss."));
        }
        const QString stamp = stampPrefix + QString::number(local % 1000).rightJustified(3, QLatin1Char('0'));
        file.write(QStringLiteral("%1 [info] [ambrel] [KNorvaneConfig::_innerGetConfig] %2\n")
                       .arg(stamp, text)
                       .toUtf8());
    };
    Receiver receiver;
    QObject client;
    for (auto _ : state) {
        receiver.reset();
        QMetaObject::invokeMethod(
            &client,
            [&] {
                logLine(QStringLiteral(" code: %1, where: ").arg(kCode));
                const QList<QJsonObject> list = answers.value(kCode);
                for (int i = 0; i < events; ++i)
                    file.write(bench::eventLine(QStringLiteral("norvane_get_data_result")));
                logLine(QStringLiteral("from cache"));
                QMetaObject::invokeMethod(
                    &receiver.object,
                    [&receiver, list] {
                        receiver.answered = true;
                        receiver.fromCache = list.size() == kObjects;
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        receiver.returned = true;
        if (!bench::spinUntil([&] { return receiver.answered; }, kAnswerDeadlineMs)) {
            state.SkipWithError("no answer within the deadline");
            break;
        }
    }
}

// A new client for every request: the answer comes from the settings, which Qt
// keeps parsed in the process, so neither side of this pair reads the file.
void BM_SettingsCacheHitInProcess(benchmark::State& state)
{
    {
        KNorvaneConfig writer;
        keepAnswer(writer);
    }
    Receiver receiver;
    const NorVaneRequestInfo request = receiver.request();
    for (auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<KNorvaneConfig>();
        receiver.reset();
        state.ResumeTiming();
        client->getConfigAsync(request);
        receiver.returned = true;
        const bool answered = bench::spinUntil([&] { return receiver.answered; }, kAnswerDeadlineMs);
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
        if (!answered || !receiver.fromCache) {
            state.SkipWithError(answered ? "the stored answer was not used"
                                         : "no answer within the deadline");
            break;
        }
    }
}
BENCHMARK(BM_SettingsCacheHitInProcess);

// Reading the same stored bytes through the settings and decrypting them.
void BM_SettingsCacheHitInProcessBaseline(benchmark::State& state)
{
    {
        KNorvaneConfig writer;
        keepAnswer(writer);
    }
    const QByteArray key = norvaneCacheKey();
    for (auto _ : state) {
        qlx::KPluginsSettings settings;
        settings.beginGroup(KNorvaneConfig::settingsGroup(kCode));
        const QByteArray cipher =
            QByteArray::fromBase64(settings.value(QStringLiteral("data")).toByteArray());
        QByteArray plain(cipher.size(), '\0');
        const int length = qlx::mlavo::Aes256EcbPkcs5paddingDecrypt(
            reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size(),
            reinterpret_cast<const unsigned char*>(key.constData()),
            reinterpret_cast<unsigned char*>(plain.data()));
        plain.truncate(qMax(length, 0));
        const QJsonArray values =
            QJsonDocument::fromJson(plain).object().value(QStringLiteral("values")).toArray();
        if (values.size() != kObjects)
            state.SkipWithError("the stored answer did not decrypt");
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_SettingsCacheHitInProcessBaseline);

// What a new process pays: `ambrel-host get` on a warm home, whole process.
void BM_SettingsCacheHitProcess(benchmark::State& state)
{
    QTemporaryDir home;
    const QStringList arguments{QStringLiteral("--home"), home.path(), QStringLiteral("get"), kHostCode};
    const QString host = bench::binaryPath(QStringLiteral("ambrel-host"));
    QByteArray output;
    if (!bench::runProcess(host, arguments, kProcessDeadlineMs, &output)) {
        state.SkipWithError("the first run of the sample host failed");
        return;
    }
    for (auto _ : state) {
        if (!bench::runProcess(host, arguments, kProcessDeadlineMs, &output) ||
            !output.startsWith("{\"objects\":[{")) {
            state.SkipWithError("the sample host gave no answer");
            break;
        }
    }
    // Every timed run read the record from the settings.
    QFile events(home.filePath(QStringLiteral("log/events.jsonl")));
    const QByteArray text = events.open(QIODevice::ReadOnly) ? events.readAll() : QByteArray();
    if (!state.error_occurred() && text.count("\"fromlocalcache\"") != int(state.iterations()))
        state.SkipWithError("a timed run did not answer from the settings");
}
BENCHMARK(BM_SettingsCacheHitProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The sample host's own start and end with nothing asked of the module: the
// part of the whole-process figure that is not the cache's.
void BM_SampleHostStart(benchmark::State& state)
{
    QTemporaryDir home;
    const QString host = bench::binaryPath(QStringLiteral("ambrel-host"));
    QByteArray output;
    for (auto _ : state) {
        if (!bench::runProcess(host, {QStringLiteral("--home"), home.path(), QStringLiteral("--help")},
                               kProcessDeadlineMs, &output)) {
            state.SkipWithError("the sample host did not start");
            break;
        }
    }
}
BENCHMARK(BM_SampleHostStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// A minimal program that opens the same INI file and decrypts the same record.
void BM_SettingsCacheHitProcessBaseline(benchmark::State& state)
{
    QTemporaryDir home;
    const QString host = bench::binaryPath(QStringLiteral("ambrel-host"));
    QByteArray output;
    if (!bench::runProcess(host, {QStringLiteral("--home"), home.path(), QStringLiteral("get"), kHostCode},
                           kProcessDeadlineMs, &output)) {
        state.SkipWithError("the sample host did not fill the cache");
        return;
    }
    const QString reader = bench::benchPath(QStringLiteral("settings-read-baseline"));
    const QStringList arguments{home.filePath(QStringLiteral("settings/plugins.ini")),
                                KNorvaneConfig::settingsGroup(kHostCode),
                                QString::fromLatin1(defaultNorvaneCacheKey().toHex())};
    for (auto _ : state) {
        if (!bench::runProcess(reader, arguments, kProcessDeadlineMs, &output) ||
            !output.startsWith("values: ")) {
            state.SkipWithError("the minimal reader did not decrypt the record");
            break;
        }
    }
}
BENCHMARK(BM_SettingsCacheHitProcessBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("AMBREL_HOME", QFile::encodeName(home.path()));
    KCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    // The baseline writes as many events as a memory hit does, measured once.
    int events = 0;
    {
        KNorvaneConfig client;
        keepAnswer(client);
        Receiver receiver;
        events = qMax(0, eventsPerMemoryHit(client, receiver));
    }
    benchmark::RegisterBenchmark("BM_MemoryCacheHitBaseline", BM_MemoryCacheHitBaseline)->Arg(events);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("memory-cache hit vs hash look-up, two queued calls, its log lines and events",
                        "BM_MemoryCacheHit", "BM_MemoryCacheHitBaseline", kMemoryHitGoal);
    reporter.printRatio("memory-cache hit, TZ unset vs TZ set", "BM_MemoryCacheHit",
                        "BM_MemoryCacheHitZoneSet", kZoneGoal);
    reporter.printRatio("settings-cache hit, new process: sample host vs minimal reader",
                        "BM_SettingsCacheHitProcess", "BM_SettingsCacheHitProcessBaseline", kSettingsHitGoal);
    const double hostHit = reporter.realTime("BM_SettingsCacheHitProcess");
    const double hostStart = reporter.realTime("BM_SampleHostStart");
    if (hostHit >= 0 && hostStart >= 0)
        std::printf(
            "settings-cache hit, new process: %.2f ms of it is the sample host's own start (%.2f ms)\n",
            hostStart * 1e3, hostHit * 1e3);
    reporter.printRatio("settings-cache hit, new client in this process vs reading and decrypting",
                        "BM_SettingsCacheHitInProcess", "BM_SettingsCacheHitInProcessBaseline",
                        kSettingsHitGoal);
    benchmark::Shutdown();
    return 0;
}
