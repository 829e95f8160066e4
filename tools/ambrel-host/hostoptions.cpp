#include "hostoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString defaultModulePath()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {appDir + QStringLiteral("/libambrel.so"), appDir + QStringLiteral("/../lib/libambrel.so")}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return appDir + QStringLiteral("/../lib/libambrel.so");
}

QString defaultRespack()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../respack/ambrelpack");
    if (QFileInfo(beside).isDir())
        return QFileInfo(beside).canonicalFilePath();
    return QStringLiteral(AMBREL_BUILD_RESPACK_DIR);
}

} // namespace

HostOptions HostOptions::parse(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sample host of the ambrel module.\n\nCommands:\n"
        "  init    load the module, call InitModule and list its exports (default)"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."),
                                 QStringLiteral("[command] [args...]"));
    const QCommandLineOption moduleOption(QStringLiteral("module"),
                                          QStringLiteral("Path of libambrel.so."), QStringLiteral("PATH"),
                                          defaultModulePath());
    const QCommandLineOption homeOption(QStringLiteral("home"),
                                        QStringLiteral("The suite's per-user folder (logs, settings)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption respackOption(QStringLiteral("respack"),
                                           QStringLiteral("The module's resource pack folder."),
                                           QStringLiteral("DIR"), defaultRespack());
    parser.addOptions({moduleOption, homeOption, respackOption});
    parser.process(app);

    HostOptions options;
    const QStringList positional = parser.positionalArguments();
    options.command = positional.isEmpty() ? QStringLiteral("init") : positional.first();
    options.arguments = positional.mid(1);
    options.modulePath = parser.value(moduleOption);
    options.home = parser.value(homeOption);
    options.respack = parser.value(respackOption);
    return options;
}
