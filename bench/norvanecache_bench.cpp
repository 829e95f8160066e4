// The older client's cache: an answer kept in memory, and one a new process
// reads from the settings, each against the least work the same answer needs.

#include "benchratioreporter.h"

#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/norvanecachekey.h"

#include "host/kcoreapplication.h"
#include "qlx/kpluginssettings.h"
#include "qlx/mlavo.h"
#include "qlx/qlxclock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kCode = QStringLiteral("AMBB01");
constexpr int kObjects = 3;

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

// Runs the event loop until `done`.
template <typename Done> void spinUntil(const Done& done)
{
    while (!done())
        QCoreApplication::processEvents();
}

struct Receiver
{
    QObject object;
    bool answered = false;
    bool fromCache = false; // the answer was the kept one

    NorVaneRequestInfo request()
    {
        NorVaneRequestInfo info;
        info.code = kCode;
        info.receiver = &object;
        // Any answer ends the wait: a miss goes to the network and fails there.
        info.callback = [this](NorVaneStatus status, const QList<QJsonObject>& list) {
            answered = true;
            fromCache = status == NorVaneStatus::Success && list.size() == kObjects;
        };
        return info;
    }
};

void BM_MemoryCacheHit(benchmark::State& state)
{
    KNorvaneConfig client;
    keepAnswer(client);
    Receiver receiver;
    const NorVaneRequestInfo request = receiver.request();
    for (auto _ : state) {
        receiver.answered = false;
        client.getConfigAsync(request);
        spinUntil([&] { return receiver.answered; });
        if (!receiver.fromCache) {
            state.SkipWithError("the kept answer was not used");
            break;
        }
    }
}
BENCHMARK(BM_MemoryCacheHit);

// A bare hash look-up and one queued call to the same receiver.
void BM_MemoryCacheHitBaseline(benchmark::State& state)
{
    QHash<QString, QList<QJsonObject>> answers;
    answers.insert(kCode, objects());
    Receiver receiver;
    for (auto _ : state) {
        receiver.answered = false;
        const QList<QJsonObject> list = answers.value(kCode);
        QMetaObject::invokeMethod(
            &receiver.object, [&receiver, list] { receiver.answered = list.size() == kObjects; },
            Qt::QueuedConnection);
        spinUntil([&] { return receiver.answered; });
    }
}
BENCHMARK(BM_MemoryCacheHitBaseline);

// A new client for every request: the answer comes from the settings file.
void BM_SettingsCacheHit(benchmark::State& state)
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
        receiver.answered = false;
        state.ResumeTiming();
        client->getConfigAsync(request);
        spinUntil([&] { return receiver.answered; });
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
        if (!receiver.fromCache) {
            state.SkipWithError("the stored answer was not used");
            break;
        }
    }
}
BENCHMARK(BM_SettingsCacheHit);

// Reading the same stored bytes from the settings file and decrypting them.
void BM_SettingsCacheHitBaseline(benchmark::State& state)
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
BENCHMARK(BM_SettingsCacheHitBaseline);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("AMBREL_HOME", QFile::encodeName(home.path()));
    KCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("memory-cache hit vs hash look-up and queued call", "BM_MemoryCacheHit",
                        "BM_MemoryCacheHitBaseline", 1.5);
    reporter.printRatio("settings-cache hit (new client) vs reading and decrypting", "BM_SettingsCacheHit",
                        "BM_SettingsCacheHitBaseline", 1.5);
    benchmark::Shutdown();
    return 0;
}
