// ambrel-host: the sample host. It plays the host application's part, loads the
// module at run time and drives it through sub-commands (see --help).

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostoptions.h"
#include "modulebinding.h"

#include "host/kcoreapplication.h"
#include "zorplin/pluginresource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

// Headless when there is no display, and a private runtime folder when the session has none.
void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/ambrel-runtime-%1").arg(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
}

// The suite's per-user folder (the run-time logging library reads it too) and the resource pack.
void placeFolders(const HostOptions& options)
{
    if (!options.home.isEmpty()) {
        QDir().mkpath(options.home);
        qputenv("AMBREL_HOME", QFile::encodeName(QFileInfo(options.home).absoluteFilePath()));
    }
    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), options.respack);
}

// The command on the loaded module; its exit code.
int run(const HostCommand& command, const HostOptions& options)
{
    QTextStream err(stderr);
    ModuleBinding module(options.modulePath);
    if (!module.load()) {
        err << "cannot load the module " << options.modulePath << ": " << module.errorString() << Qt::endl;
        return 2;
    }
    if (!module.initModule) {
        err << "the module has no InitModule export" << Qt::endl;
        return 2;
    }
    HostContext context(module, options.parser, options.arguments);
    // Commands run inside the application's event loop, so that quitting emits
    // aboutToQuit and the module ends as it does in a real host.
    int exitCode = 0;
    QTimer::singleShot(0, qApp, [&] {
        exitCode = command.run(context);
        QCoreApplication::exit(exitCode);
    });
    QCoreApplication::exec();
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    prepareEnvironment();
    // Qt takes the options it knows out of argv when the application is made (-plugin, -style,
    // -session ..., also written with two dashes): it sees the program's name only, and the host reads
    // every argument itself.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    KCoreApplication app(qtArgc, argv);
    HostOptions options;
    options.parse(arguments);
    placeFolders(options);
    const HostCommand* command = HostCommand::find(options.command);
    if (!command) {
        QTextStream(stderr) << "unknown command: " << options.command << " (see --help)" << Qt::endl;
        return 2;
    }
    return run(*command, options);
}
