// One data-collection event against writing the same line to a file kept
// open, the line put together from the same fields in the plainest way (the
// values need no escaping).

#include "benchlogging.h"
#include "benchratioreporter.h"
#include "benchsupport.h"

#include "host/kcoreapplication.h"
#include "vmolite/logging/kdcinfoc.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kEvent = QStringLiteral("norvane_get_data_result");
// Upper bound on event time divided by baseline time: 3.0 us against 1.6 us gives 1.88, which is
// within.
constexpr double kEventGoal = 2;

// Built on the first call and then shared, so both benchmarks carry the same pairs and neither
// builds them on each iteration.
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
    // A skipped run is left out of the reporter's figures, so the ratio prints as n/a.
    KDcInfoC* client = KDcInfoC::instance();
    if (!client) {
        state.SkipWithError("no data-collection client");
        return;
    }
    for (auto _ : state)
        client->postGeneralEvent(kEvent, fields(), 0, 0, 1);
    // Outside the loop, so its cost is not in the figure; the baseline flushes at the same point.
    KDcInfoC::flush();
}
BENCHMARK(BM_PostEvent);

void BM_PostEventBaseline(benchmark::State& state)
{
    // Declared before the file, so the file is closed before its folder is removed.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("events.jsonl")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        state.SkipWithError("cannot open a file");
        return;
    }
    QByteArray line;
    for (auto _ : state) {
        // clear() gives up the buffer, so each line pays for one allocation; at about 200 bytes it
        // fits the 256 reserved and never grows.
        line.clear();
        line.reserve(256);
        line += "{\"event\":\"";
        line += kEvent.toUtf8();
        line += "\",\"fields\":[";
        for (int i = 0; i < fields().size(); ++i) {
            line += i == 0 ? "[\"" : ",[\"";
            line += fields().at(i).first.toUtf8();
            line += "\",\"";
            line += fields().at(i).second.toUtf8();
            line += "\"]";
        }
        line += "],\"first\":0,\"flag\":false,\"probability\":1,\"second\":0,\"time\":";
        line += QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        line += "}\n";
        // QFile buffers this, so most iterations make no system call.
        file.write(line);
    }
    file.flush();
}
BENCHMARK(BM_PostEventBaseline);

} // namespace

int main(int argc, char** argv)
{
    const bench::HostProcess process(argc, argv);
    if (!process.loggingLoaded())
        return 1;

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions, or the ratio is n/a. Going over the goal is
    // only printed; the exit code stays 0.
    reporter.printRatio("one event vs writing the same line to an open file", "BM_PostEvent",
                        "BM_PostEventBaseline", kEventGoal);
    benchmark::Shutdown();
    return 0;
}
