// The older client's cache: an answer kept in memory; one read from the
// settings by a client that has them open, with 1, 100 and 5,000 records
// stored; the module's start on a home of 10 and of 5,000 records; and a new
// process that answers from the settings. Each against the least work the
// same answer needs, measured in the same run.

#include "benchlogging.h"
#include "benchratioreporter.h"
#include "benchsupport.h"

#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/knorvanerecordcodec.h"
#include "opsconfig/norvanecachekey.h"

#include "host/kcoreapplication.h"
#include "qlx/kpluginssettings.h"
#include "qlx/mlavo.h"
#include "qlx/qlxclock.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

const QString kCode = QStringLiteral("AMBB01");
constexpr int kObjects = 3;
// A fixture of the resource pack: what `ambrel-host get` answers on a warm home.
const QString kHostCode = QStringLiteral("AMBRTXL001");
// Where a warm `get` is sent: nothing listens there, so only the cache can answer.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9");
constexpr int kAnswerDeadlineMs = 5000;
constexpr int kProcessDeadlineMs = 30000;
// With TZ set to a zone file, glibc reads the zone once instead of looking at
// /etc/localtime on every conversion.
const char kZoneSet[] = ":/etc/localtime";
// Records stored in the settings for the settings-hit and start-up figures.
const int kRecordCounts[] = {1, 100, 5000};
constexpr int kStartFew = 10;
constexpr int kStartMany = 5000;
// Whole processes run in turn, this many rounds; each figure is a median of them.
constexpr int kProcessRounds = 61;

// Goals: ratios of the same run.
constexpr double kMemoryHitGoal = 1.5;
constexpr double kSettingsHitGoal = 1.5;
constexpr double kZoneLow = 0.9;
constexpr double kZoneHigh = 1.1;
constexpr double kStartGoal = 1.1;
constexpr double kNewProcessGoal = 1.5;

QString storedCode(int i)
{
    return QStringLiteral("AMBS%1").arg(i, 5, 10, QLatin1Char('0'));
}

QList<QJsonObject> objects(const QString& code)
{
    QList<QJsonObject> list;
    for (int i = 0; i < kObjects; ++i)
        list << QJsonObject{{QStringLiteral("type"), QStringLiteral("toast")},
                            {QStringLiteral("title"), QStringLiteral("title %1").arg(i)},
                            {QStringLiteral("channel_code"), code},
                            {QStringLiteral("mk_key"), QStringLiteral("mk-%1").arg(i)},
                            {QStringLiteral("rec_id"), QStringLiteral("rec-%1").arg(i)}};
    return list;
}

QList<QVariantMap> reportMaps(const QString& code)
{
    QList<QVariantMap> maps;
    for (int i = 0; i < kObjects; ++i)
        maps << QVariantMap{{QStringLiteral("channel_code"), code},
                            {QStringLiteral("activity_id"), QString::number(i)},
                            {QStringLiteral("mk_key"), QStringLiteral("mk-%1").arg(i)}};
    return maps;
}

// A stored record as the client writes it, valid for a day, for nobody signed in.
NorvaneCacheRecord record(const QString& code)
{
    QJsonArray values;
    for (const QJsonObject& object : objects(code))
        values.append(object);
    QJsonArray maps;
    for (const QVariantMap& map : reportMaps(code))
        maps.append(QJsonObject::fromVariantMap(map));
    NorvaneCacheRecord stored;
    stored.data = QJsonObject{{QStringLiteral("values"), values}};
    stored.expiry = qlx::currentDateTime().addDays(1).toUTC();
    stored.dc = QJsonObject{{QStringLiteral("values"), maps}};
    return stored;
}

void keepAnswer(KNorvaneConfig& client)
{
    client._saveCache(kCode, qlx::currentDateTime().addDays(1), objects(kCode), reportMaps(kCode), {},
                      QString());
}

// Points the module at a home folder while it lives.
class HomeScope
{
public:
    explicit HomeScope(const QString& home)
        : m_old(qgetenv("AMBREL_HOME"))
    {
        qputenv("AMBREL_HOME", QFile::encodeName(home));
    }
    ~HomeScope()
    {
        KxLoggerLite::flush();
        KDcInfoC::flush();
        qputenv("AMBREL_HOME", m_old);
    }

    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

private:
    QByteArray m_old;
};

// A home whose settings hold `count` records, made once per count.
class StoredHome
{
public:
    static const StoredHome& withRecords(int count)
    {
        static std::map<int, std::unique_ptr<StoredHome>> homes;
        std::unique_ptr<StoredHome>& home = homes[count];
        if (!home)
            home.reset(new StoredHome(count));
        return *home;
    }

    QString path() const { return m_folder.path(); }
    QString settingsFile() const { return m_folder.filePath(QStringLiteral("settings/plugins.ini")); }
    int count() const { return m_count; }

private:
    explicit StoredHome(int count)
        : m_count(count)
    {
        const HomeScope scope(m_folder.path());
        const KNorvaneRecordCodec codec(defaultNorvaneCacheKey());
        qlx::KPluginsSettings settings;
        for (int i = 0; i < count; ++i) {
            settings.beginGroup(KNorvaneConfig::settingsGroup(storedCode(i)));
            codec.writeRecord(record(storedCode(i)), settings);
            settings.endGroup();
        }
        settings.sync();
    }

    QTemporaryDir m_folder;
    int m_count;
};

struct Receiver
{
    QObject object;
    bool returned = false; // getConfigAsync returned
    bool answered = false;
    bool early = false;     // an answer came before getConfigAsync returned
    bool fromCache = false; // the answer was the kept one

    void reset() { returned = answered = early = fromCache = false; }

    NorVaneRequestInfo request(const QString& code = kCode)
    {
        NorVaneRequestInfo info;
        info.code = code;
        info.receiver = &object;
        // Any answer ends the wait: a miss goes to the network and fails there.
        info.callback = [this](NorVaneStatus status, const QList<QJsonObject>& list) {
            early = early || !returned;
            answered = true;
            fromCache = status == NorVaneStatus::Success && list.size() == kObjects;
        };
        return info;
    }

    // Asks and waits; false when no answer came or it was not the stored one.
    bool ask(KNorvaneConfig& client, const NorVaneRequestInfo& info)
    {
        reset();
        client.getConfigAsync(info);
        returned = true;
        return bench::spinUntil([this] { return answered; }, kAnswerDeadlineMs) && fromCache && !early;
    }
};

// Lines of the events file now.
int eventLines()
{
    QFile file(KDcInfoC::eventsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

// Events one memory hit writes, measured untimed so the baseline writes as many.
int eventsPerMemoryHit()
{
    constexpr int kProbes = 10;
    KNorvaneConfig client;
    keepAnswer(client);
    Receiver receiver;
    const NorVaneRequestInfo request = receiver.request();
    if (!receiver.ask(client, request))
        return -1;
    const int before = eventLines();
    for (int i = 0; i < kProbes; ++i) {
        if (!receiver.ask(client, request))
            return -1;
    }
    return (eventLines() - before + kProbes / 2) / kProbes;
}

// Events one answer from the settings writes.
int eventsPerSettingsHit()
{
    constexpr int kProbes = 10;
    const StoredHome& home = StoredHome::withRecords(kProbes);
    const HomeScope scope(home.path());
    KNorvaneConfig client;
    Receiver receiver;
    const int before = eventLines();
    for (int i = 0; i < kProbes; ++i) {
        if (!receiver.ask(client, receiver.request(storedCode(i))))
            return -1;
    }
    return (eventLines() - before + kProbes / 2) / kProbes;
}

// The least a hit writes: one line with a local time stamp to the millisecond
// (the date part made once a second) and its events, to files kept open.
class HitWriter
{
public:
    explicit HitWriter(int events)
        : m_events(events)
        , m_file(m_folder.filePath(QStringLiteral("lines")))
    {
        m_file.open(QIODevice::WriteOnly);
    }

    bool isOpen() const { return m_file.isOpen(); }

    void write(const QString& text)
    {
        const qint64 local = QDateTime::currentMSecsSinceEpoch() + m_utcOffsetMs;
        if (local / 1000 != m_stampSecond) {
            m_stampSecond = local / 1000;
            m_stampPrefix = QDateTime::fromSecsSinceEpoch(m_stampSecond, Qt::UTC)
                                .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss."));
        }
        const QString stamp =
            m_stampPrefix + QString::number(local % 1000).rightJustified(3, QLatin1Char('0'));
        m_file.write(QStringLiteral("%1 [info] [ambrel] [KNorvaneConfig::_innerGetConfig] %2\n")
                         .arg(stamp, text)
                         .toUtf8());
        for (int i = 0; i < m_events; ++i)
            m_file.write(bench::eventLine(QStringLiteral("norvane_get_data_result")));
    }

private:
    int m_events;
    QTemporaryDir m_folder;
    QFile m_file;
    const qint64 m_utcOffsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    qint64 m_stampSecond = -1;
    QString m_stampPrefix;
};

// The memory hit's least work: a look-up in a hash on a later turn of the
// event loop, its line and events, and the answer on the turn after. `read`,
// when given, reads the answer instead of the hash.
void hitBaseline(benchmark::State& state, int events,
                 const std::function<QList<QJsonObject>(const QString&)>& read = {})
{
    QHash<QString, QList<QJsonObject>> answers;
    answers.insert(kCode, objects(kCode));
    HitWriter writer(events);
    if (!writer.isOpen()) {
        state.SkipWithError("cannot open a file");
        return;
    }
    Receiver receiver;
    QObject client;
    int next = 0;
    for (auto _ : state) {
        // Paused as the measured side pauses, so that both pay the same.
        state.PauseTiming();
        receiver.reset();
        const QString code = read ? storedCode(next++ % int(state.range(0))) : kCode;
        state.ResumeTiming();
        QMetaObject::invokeMethod(
            &client,
            [&, code] {
                const QList<QJsonObject> list = read ? read(code) : answers.value(code);
                writer.write(QStringLiteral("code: %1, where: , from cache").arg(code));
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
        if (!bench::spinUntil([&] { return receiver.answered; }, kAnswerDeadlineMs) || !receiver.fromCache) {
            state.SkipWithError("no answer within the deadline");
            break;
        }
    }
}

void memoryCacheHit(benchmark::State& state, const char* zone)
{
    const bench::ZoneVariable zoneVariable(zone);
    KNorvaneConfig client;
    keepAnswer(client);
    Receiver receiver;
    const NorVaneRequestInfo request = receiver.request();
    // The first request loads the record; every later one is a memory hit.
    if (!receiver.ask(client, request)) {
        state.SkipWithError("the kept answer was not used");
        return;
    }
    const bench::OpenWatch settingsReads(QFileInfo(qlx::KPluginsSettings::filePath()).absolutePath());
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
        if (!receiver.ask(client, request)) {
            state.SkipWithError(receiver.early ? "answered before getConfigAsync returned"
                                               : "the kept answer was not used");
            break;
        }
    }
    state.counters["settings_opens"] = settingsReads.opens();
    if (!state.error_occurred() && settingsReads.opens() > 0)
        state.SkipWithError("a memory hit opened the settings");
}

void BM_MemoryCacheHit(benchmark::State& state)
{
    memoryCacheHit(state, nullptr);
}

void BM_MemoryCacheHitZoneSet(benchmark::State& state)
{
    memoryCacheHit(state, kZoneSet);
}

void BM_MemoryCacheHitBaseline(benchmark::State& state, int events)
{
    hitBaseline(state, events);
}

// The first request of a code in a client whose settings are open already:
// the answer comes from the stored record. A client asks each stored code
// once; a new one, made and opened untimed, takes over when all were asked.
void settingsCacheHit(benchmark::State& state, const char* zone)
{
    const StoredHome& home = StoredHome::withRecords(int(state.range(0)));
    const HomeScope scope(home.path());
    const bench::ZoneVariable zoneVariable(zone);
    std::unique_ptr<KNorvaneConfig> client;
    Receiver receiver;
    int next = home.count();
    for (auto _ : state) {
        state.PauseTiming();
        if (next == home.count()) {
            client.reset();
            client = std::make_unique<KNorvaneConfig>();
            // Opens the settings: a code that is not stored.
            client->_tryCache(QStringLiteral("AMBS-none"), QString(), nullptr, NorVaneCallback());
            next = 0;
        }
        const NorVaneRequestInfo request = receiver.request(storedCode(next++));
        state.ResumeTiming();
        if (!receiver.ask(*client, request)) {
            state.SkipWithError(receiver.answered ? "the stored answer was not used"
                                                  : "no answer within the deadline");
            break;
        }
    }
}

void BM_SettingsCacheHit(benchmark::State& state)
{
    settingsCacheHit(state, nullptr);
}

void BM_SettingsCacheHitZoneSet(benchmark::State& state)
{
    settingsCacheHit(state, kZoneSet);
}

// The memory hit's least work, reading the record from settings opened once:
// a look at the file for another process's write, the record's keys, its
// data decrypted and parsed, its expiry read.
void BM_SettingsCacheHitBaseline(benchmark::State& state, int events)
{
    const StoredHome& home = StoredHome::withRecords(int(state.range(0)));
    const QByteArray file = QFile::encodeName(home.settingsFile());
    QSettings settings(home.settingsFile(), QSettings::IniFormat);
    const QByteArray key = defaultNorvaneCacheKey();
    hitBaseline(state, events, [&](const QString& code) {
        struct stat seen
        {
        };
        ::stat(file.constData(), &seen);
        benchmark::DoNotOptimize(seen);
        settings.beginGroup(KNorvaneConfig::settingsGroup(code));
        const QByteArray cipher =
            QByteArray::fromBase64(settings.value(QStringLiteral("data")).toByteArray());
        const QByteArray expired = settings.value(QStringLiteral("expired")).toByteArray();
        const bool dirty = settings.value(QStringLiteral("dirty")).toBool();
        const QString user = settings.value(QStringLiteral("user")).toString();
        settings.endGroup();
        QByteArray plain(cipher.size(), '\0');
        const int length = qlx::mlavo::Aes256EcbPkcs5paddingDecrypt(
            reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size(),
            reinterpret_cast<const unsigned char*>(key.constData()),
            reinterpret_cast<unsigned char*>(plain.data()));
        plain.truncate(qMax(length, 0));
        QList<QJsonObject> list;
        for (const QJsonValue& value :
             QJsonDocument::fromJson(plain).object().value(QStringLiteral("values")).toArray())
            list << value.toObject();
        const bool usable =
            !dirty && user.isEmpty() &&
            KNorvaneRecordCodec::expiryFromText(expired).toSecsSinceEpoch() >= qlx::currentSecsSinceEpoch();
        return usable ? list : QList<QJsonObject>();
    });
}

// The median of `values`.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds a run of `program` took to its end; negative when it failed or `accept` refused its output.
double timedRun(const QString& program, const QStringList& arguments,
                const std::function<bool(const QByteArray&)>& accept = {})
{
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    const bool ran = bench::runProcess(program, arguments, kProcessDeadlineMs, &output);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return ran && (!accept || accept(output)) ? ms : -1;
}

// InitModule in a new process (the probe's own measure, without the process's start), on a home of
// kStartFew and of kStartMany records, in alternating rounds: a change of load hits both alike.
void BM_StartUpRounds(benchmark::State& state)
{
    const StoredHome& few = StoredHome::withRecords(kStartFew);
    const StoredHome& many = StoredHome::withRecords(kStartMany);
    const QString probe = bench::benchPath(QStringLiteral("module-load-probe"));
    const QString module = QStringLiteral(AMBREL_BENCH_LIB_DIR "/libambrel.so");
    const auto initMs = [&](const StoredHome& home) {
        const HomeScope scope(home.path());
        QByteArray output;
        bool ok = false;
        const double ms =
            bench::runProcess(probe, {module, QStringLiteral("init")}, kProcessDeadlineMs, &output)
                ? output.mid(4).trimmed().toDouble(&ok)
                : -1;
        return output.startsWith("ms: ") && ok ? ms : -1;
    };
    std::vector<double> fewMs;
    std::vector<double> manyMs;
    for (auto _ : state) {
        for (int round = 0; round < kProcessRounds; ++round) {
            const double a = initMs(round % 2 ? many : few);
            const double b = initMs(round % 2 ? few : many);
            if (a < 0 || b < 0) {
                state.SkipWithError("the probe did not start the module");
                return;
            }
            (round % 2 ? manyMs : fewMs).push_back(a);
            (round % 2 ? fewMs : manyMs).push_back(b);
        }
    }
    state.counters["few_ms"] = median(fewMs);
    state.counters["many_ms"] = median(manyMs);
}

// A new process answering from the settings: `ambrel-host get` on a warm home less the host's own start
// (`init`: the module loaded and initialised, nothing asked), against the minimal reader less a start of
// the same program that reads nothing. The four run in turn, in every round, and each side's figure is
// the median of its rounds' differences.
void BM_NewProcessRounds(benchmark::State& state)
{
    const QString host = bench::binaryPath(QStringLiteral("ambrel-host"));
    const QString reader = bench::benchPath(QStringLiteral("settings-read-baseline"));
    QTemporaryDir home;
    QByteArray output;
    if (!bench::runProcess(host, {QStringLiteral("--home"), home.path(), QStringLiteral("get"), kHostCode},
                           kProcessDeadlineMs, &output)) {
        state.SkipWithError("the first run of the sample host failed");
        return;
    }
    const QStringList get{QStringLiteral("--home"),   home.path(), QStringLiteral("get"), kHostCode,
                          QStringLiteral("--server"), kNowhere};
    const QStringList init{QStringLiteral("--home"), home.path(), QStringLiteral("init")};
    const QStringList read{QDir(home.path()).filePath(QStringLiteral("settings/plugins.ini")),
                           KNorvaneConfig::settingsGroup(kHostCode),
                           QString::fromLatin1(defaultNorvaneCacheKey().toHex())};
    const QStringList bare{QStringLiteral("--start-only")};
    const auto fromCache = [](const QByteArray& out) { return out.startsWith("{\"objects\":[{"); };
    const auto decrypted = [](const QByteArray& out) { return out.startsWith("values: "); };
    std::vector<double> hostMs;
    std::vector<double> readerMs;
    for (auto _ : state) {
        for (int round = 0; round < kProcessRounds; ++round) {
            const double g = timedRun(host, get, fromCache);
            const double i = timedRun(host, init);
            const double r = timedRun(reader, read, decrypted);
            const double b = timedRun(reader, bare);
            if (g < 0 || i < 0 || r < 0 || b < 0) {
                state.SkipWithError(g < 0 ? "the sample host gave no answer from the cache"
                                          : "a process of the round failed");
                return;
            }
            hostMs.push_back(g - i);
            readerMs.push_back(r - b);
        }
    }
    state.counters["host_ms"] = median(hostMs);
    state.counters["reader_ms"] = median(readerMs);
}

std::string sized(const char* name, int records)
{
    return std::string(name) + "_" + std::to_string(records);
}

} // namespace

int main(int argc, char** argv)
{
    const bench::HostProcess process(argc, argv);
    if (!process.loggingLoaded())
        return 1;

    benchmark::Initialize(&argc, argv);
    // The baselines write as many events as the hits do, measured once untimed.
    const int memoryEvents = qMax(0, eventsPerMemoryHit());
    const int settingsEvents = qMax(0, eventsPerSettingsHit());

    benchmark::RegisterBenchmark("BM_MemoryCacheHit", BM_MemoryCacheHit);
    benchmark::RegisterBenchmark("BM_MemoryCacheHitZoneSet", BM_MemoryCacheHitZoneSet);
    benchmark::RegisterBenchmark("BM_MemoryCacheHitBaseline", BM_MemoryCacheHitBaseline, memoryEvents);
    for (int records : kRecordCounts) {
        benchmark::RegisterBenchmark(sized("BM_SettingsCacheHit", records).c_str(), BM_SettingsCacheHit)
            ->Arg(records);
        benchmark::RegisterBenchmark(sized("BM_SettingsCacheHitZoneSet", records).c_str(),
                                     BM_SettingsCacheHitZoneSet)
            ->Arg(records);
        benchmark::RegisterBenchmark(sized("BM_SettingsCacheHitBaseline", records).c_str(),
                                     BM_SettingsCacheHitBaseline, settingsEvents)
            ->Arg(records);
    }
    for (const auto& rounds : {std::make_pair("BM_StartUpRounds", BM_StartUpRounds),
                               std::make_pair("BM_NewProcessRounds", BM_NewProcessRounds)})
        benchmark::RegisterBenchmark(rounds.first, rounds.second)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);

    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("memory-cache hit vs hash look-up, two queued calls, one log line and its events",
                        "BM_MemoryCacheHit", "BM_MemoryCacheHitBaseline", kMemoryHitGoal);
    reporter.printRatioBetween("memory-cache hit, TZ unset vs TZ set", "BM_MemoryCacheHit",
                               "BM_MemoryCacheHitZoneSet", kZoneLow, kZoneHigh);
    for (int records : kRecordCounts) {
        const std::string n = std::to_string(records);
        reporter.printRatio(
            ("settings-cache hit, " + n +
             " records stored, vs the memory hit's work plus reading and decrypting the record")
                .c_str(),
            sized("BM_SettingsCacheHit", records), sized("BM_SettingsCacheHitBaseline", records),
            kSettingsHitGoal);
        reporter.printRatioBetween(
            ("settings-cache hit, " + n + " records stored, TZ unset vs TZ set").c_str(),
            sized("BM_SettingsCacheHit", records), sized("BM_SettingsCacheHitZoneSet", records), kZoneLow,
            kZoneHigh);
    }
    const std::string rounds = "medians of " + std::to_string(kProcessRounds) + " rounds";
    reporter.printCounterRatio("InitModule in a new process, 5000 records stored vs 10", "BM_StartUpRounds",
                               "many_ms", "few_ms", kStartGoal, rounds);
    reporter.printCounterRatio("settings-cache hit, new process: sample host's warm get less its start vs "
                               "minimal reader less a bare start of it",
                               "BM_NewProcessRounds", "host_ms", "reader_ms", kNewProcessGoal, rounds);
    benchmark::Shutdown();
    return 0;
}
