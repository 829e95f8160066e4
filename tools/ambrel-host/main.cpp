// ambrel-host: the sample host. It plays the host application's part, loads the
// module at run time and drives it from the command line.

#include "hostoptions.h"
#include "modulebinding.h"

#include "host/kcoreapplication.h"
#include "vmolite/kxloggerlite.h"
#include "zorplin/pluginresource.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int runInit(ModuleBinding& module)
{
    const QString moduleFolder = QFileInfo(module.fileName()).absolutePath();
    module.initModule(moduleFolder);
    const struct
    {
        const char* name;
        bool found;
    } exports[] = {{"InitModule", module.initModule != nullptr},
                   {"createHandlerGetter", module.createHandlerGetter != nullptr},
                   {"GetAppOperationPanelMgr", module.getAppOperationPanelMgr != nullptr},
                   {"GetExtensionJsApiObj", module.getExtensionJsApiObj != nullptr}};
    for (const auto& e : exports)
        out() << "export " << e.name << ": " << (e.found ? "found" : "missing") << Qt::endl;
    out() << "log: " << KxLoggerLite::logFilePath() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Headless when there is no display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    KCoreApplication app(argc, argv);
    const HostOptions options = HostOptions::parse(app);

    // The suite's per-user folder; the run-time logging library reads it too.
    if (!options.home.isEmpty()) {
        QDir().mkpath(options.home);
        qputenv("AMBREL_HOME", QFile::encodeName(QFileInfo(options.home).absoluteFilePath()));
    }
    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), options.respack);

    ModuleBinding module(options.modulePath);
    if (!module.load()) {
        err() << "cannot load the module " << options.modulePath << ": " << module.errorString() << Qt::endl;
        return 2;
    }
    if (!module.initModule) {
        err() << "the module has no InitModule export" << Qt::endl;
        return 2;
    }

    if (options.command == QLatin1String("init"))
        return runInit(module);

    err() << "unknown command: " << options.command << " (see --help)" << Qt::endl;
    return 2;
}
