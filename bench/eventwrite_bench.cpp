// One data-collection event against building the same line and writing it to
// a file kept open.

#include "benchratioreporter.h"
#include "benchsupport.h"

#include "host/kcoreapplication.h"
#include "vmolite/kdcinfoc.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kEvent = QStringLiteral("norvane_get_data_result");
constexpr double kEventGoal = 2;

const KDcInfoC::Fields& fields()
{
    static const KDcInfoC::Fields fields{{QStringLiteral("backend"), QStringLiteral("solvix")},
                                         {QStringLiteral("code"), QStringLiteral("AMBB01")},
                                         {QStringLiteral("type"), QStringLiteral("fromlocalcache")},
                                         {QStringLiteral("elapse"), QStringLiteral("0")}};
    return fields;
}

void BM_PostEvent(benchmark::State& state)
{
    KDcInfoC* client = KDcInfoC::instance();
    if (!client) {
        state.SkipWithError("no data-collection client");
        return;
    }
    for (auto _ : state)
        client->postGeneralEvent(kEvent, fields(), 0, 0, 1);
    KDcInfoC::flush();
}
BENCHMARK(BM_PostEvent);

void BM_PostEventBaseline(benchmark::State& state)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("events.jsonl")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        state.SkipWithError("cannot open a file");
        return;
    }
    for (auto _ : state)
        file.write(bench::eventLine(kEvent));
    file.flush();
}
BENCHMARK(BM_PostEventBaseline);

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
    reporter.printRatio("one event vs building the same line and writing it to an open file", "BM_PostEvent",
                        "BM_PostEventBaseline", kEventGoal);
    benchmark::Shutdown();
    return 0;
}
