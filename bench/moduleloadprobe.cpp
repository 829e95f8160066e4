// module-load-probe MODULE load|init: in a fresh process with the host's
// application object, the time to load the module and resolve its exports,
// and with "init" also to call InitModule. Prints "ms: X". The run-time
// logging library is found as the sample host finds it.

#include "ambrel/ambrelexports.h"
#include "host/kcoreapplication.h"
#include "testing/wintesting.h"
#include "zorplin/pluginresource.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KCoreApplication app(argc, argv);
    if (argc != 3 || (qstrcmp(argv[2], "load") != 0 && qstrcmp(argv[2], "init") != 0)) {
        std::fprintf(stderr, "usage: module-load-probe MODULE load|init\n");
        return 2;
    }
    const QString module = QString::fromLocal8Bit(argv[1]);
    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), QStringLiteral(AMBREL_BENCH_RESPACK_DIR));
    platform::testing::setExecutablePath(QStringLiteral(AMBREL_BENCH_BIN_DIR "/ambrel-host"));

    QElapsedTimer clock;
    clock.start();
    QLibrary library(module);
    if (!library.load())
        return 1;
    const auto initModule = reinterpret_cast<InitModuleFn>(library.resolve("InitModule"));
    const bool resolved = initModule && library.resolve("createHandlerGetter") &&
                          library.resolve("GetAppOperationPanelMgr") &&
                          library.resolve("GetExtensionJsApiObj");
    if (!resolved)
        return 1;
    if (qstrcmp(argv[2], "init") == 0)
        initModule(QFileInfo(module).absolutePath());
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("ms: %.3f\n", ms);
    std::fflush(stdout);
    return 0;
}
