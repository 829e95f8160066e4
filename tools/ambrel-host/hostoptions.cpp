#include "hostoptions.h"

#include "hostcommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString defaultModulePath()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {appDir + QStringLiteral("/libambrel.so"), appDir + QStringLiteral("/../lib/libambrel.so")}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    // Neither file exists: the path is still returned, so a later load failure can name it.
    return appDir + QStringLiteral("/../lib/libambrel.so");
}

QString defaultRespack()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../respack/ambrelpack");
    if (QFileInfo(beside).isDir())
        return QFileInfo(beside).canonicalFilePath();
    return QStringLiteral(AMBREL_BUILD_RESPACK_DIR);
}

QString commandList()
{
    QString text = QStringLiteral("Sample host of the ambrel module.\n\nCommands:\n");
    // A width of -8 pads on the right: "js" takes eight columns, and a longer name is not cut.
    for (const HostCommand* command : HostCommand::all())
        text += QStringLiteral("  %1  %2\n").arg(command->name, -8).arg(command->summary);
    return text;
}

// Commands share an option by its name: the first to register it gives its value name, and the help
// shows what each command does with it. Options named in `global` are the host's own.
QList<QCommandLineOption> commandOptions(const QStringList& global)
{
    QList<QCommandLineOption> shared;
    for (const HostCommand* command : HostCommand::all()) {
        for (const QCommandLineOption& option : command->options) {
            const QString name = option.names().first();
            if (global.contains(name))
                continue;
            auto known = std::find_if(shared.begin(), shared.end(), [&](const QCommandLineOption& added) {
                return added.names().first() == name;
            });
            if (known == shared.end())
                shared << option;
            else if (!known->description().contains(option.description()))
                known->setDescription(known->description() + QLatin1Char('\n') + option.description());
        }
    }
    return shared;
}

} // namespace

void HostOptions::parse(const QStringList& commandLine)
{
    parser.setApplicationDescription(commandList());
    // Not addHelpOption(): its --help-all lists Qt's own options, which the host does not hand to Qt.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options."));
    parser.addOption(helpOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."),
                                 QStringLiteral("[command] [args...]"));
    const QCommandLineOption moduleOption(QStringLiteral("module"), QStringLiteral("Path of libambrel.so."),
                                          QStringLiteral("PATH"), defaultModulePath());
    const QCommandLineOption homeOption(QStringLiteral("home"),
                                        QStringLiteral("The suite's per-user folder (logs, settings)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption respackOption(QStringLiteral("respack"),
                                           QStringLiteral("The module's resource pack folder."),
                                           QStringLiteral("DIR"), defaultRespack());
    parser.addOptions({moduleOption, homeOption, respackOption});
    const QStringList global = {moduleOption.names().first(), homeOption.names().first(),
                                respackOption.names().first()};
    parser.addOptions(commandOptions(global));
    parser.process(commandLine);
    if (parser.isSet(helpOption))
        parser.showHelp(0);

    const QStringList positional = parser.positionalArguments();
    command = positional.isEmpty() ? QStringLiteral("init") : positional.first();
    arguments = positional.mid(1);
    modulePath = parser.value(moduleOption);
    home = parser.value(homeOption);
    respack = parser.value(respackOption);
}

bool wholeNumber(const QString& text, int minimum, int* value)
{
    // The result is written even on failure: "abc" stores 0, and "-1" with a minimum of 0 stores
    // -1, so use it only when true is returned.
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum;
}

bool optionalNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int minimum,
                    int* value)
{
    return !parser.isSet(option) || wholeNumber(parser.value(option), minimum, value);
}

const QCommandLineOption& filterOption()
{
    static const QCommandLineOption option(QStringLiteral("filter"),
                                           QStringLiteral("get, service-get: a filter entry (repeatable)."),
                                           QStringLiteral("k=v"));
    return option;
}

const QCommandLineOption& extraOption()
{
    static const QCommandLineOption option(
        QStringLiteral("extra"), QStringLiteral("get, service-get: an extra body field (repeatable)."),
        QStringLiteral("k=v"));
    return option;
}

const QCommandLineOption& repeatOption()
{
    static const QCommandLineOption option(
        QStringLiteral("repeat"),
        QStringLiteral("get, service-get: send N identical requests at once "
                       "(default 1)."),
        QStringLiteral("N"));
    return option;
}
