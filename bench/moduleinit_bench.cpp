// InitModule against a bare load of the module, each timed inside a fresh
// process that has the host's application object (the process start is not
// counted).

#include "benchratioreporter.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int kProbeDeadlineMs = 30000;
// InitModule may add this much to a bare load.
constexpr double kInitGoalMs = 20;

const QString& modulePath()
{
    static const QString path = QStringLiteral(AMBREL_BENCH_LIB_DIR "/libambrel.so");
    return path;
}

// One probe run: its own home, its own measure.
void probe(benchmark::State& state, const char* mode)
{
    const QString program = bench::benchPath(QStringLiteral("module-load-probe"));
    for (auto _ : state) {
        QTemporaryDir home;
        qputenv("AMBREL_HOME", QFile::encodeName(home.path()));
        QByteArray output;
        bool ok = false;
        const double ms =
            bench::runProcess(program, {modulePath(), QLatin1String(mode)}, kProbeDeadlineMs, &output)
                ? output.mid(4).trimmed().toDouble(&ok)
                : 0;
        if (!output.startsWith("ms: ") || !ok) {
            state.SkipWithError("the probe did not load the module");
            break;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

void BM_ModuleLoad(benchmark::State& state)
{
    probe(state, "load");
}
BENCHMARK(BM_ModuleLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ModuleLoadAndInit(benchmark::State& state)
{
    probe(state, "init");
}
BENCHMARK(BM_ModuleLoadAndInit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.realTime("BM_ModuleLoad");
    const double init = reporter.realTime("BM_ModuleLoadAndInit");
    if (load < 0 || init < 0) {
        std::printf("InitModule beyond a bare load: n/a (a probe did not run)\n");
    } else {
        const double extraMs = (init - load) * 1e3;
        std::printf("InitModule beyond a bare load: %.2f ms (load %.2f ms, load and init %.2f ms; goal <= "
                    "%.0f ms) %s\n",
                    extraMs, load * 1e3, init * 1e3, kInitGoalMs, extraMs <= kInitGoalMs ? "within" : "over");
    }
    benchmark::Shutdown();
    return 0;
}
