#include "pluginchoice.h"

#include "host/kpluginmanager.h"
#include "zorplin/pluginresource.h"

#include <QCommandLineParser>
#include <QFileInfo>

const QCommandLineOption& PluginChoice::pluginOption()
{
    static const QCommandLineOption option(QStringLiteral("plugin"),
                                           QStringLiteral("promote, workflow: the asking plug-in (empty: "
                                                          "the host)."),
                                           QStringLiteral("NAME"));
    return option;
}

const QCommandLineOption& PluginChoice::pluginDirOption()
{
    static const QCommandLineOption option(
        QStringLiteral("plugin-dir"),
        QStringLiteral("promote, workflow: the folder the --plugin plug-in is installed in; its meta.json "
                       "is merged over the built-in manifests."),
        QStringLiteral("DIR"));
    return option;
}

bool PluginChoice::read(const QCommandLineParser& parser, QString* error)
{
    name = parser.value(pluginOption());
    if (!parser.isSet(pluginDirOption()))
        return true;
    const QFileInfo dir(parser.value(pluginDirOption()));
    if (name.isEmpty()) {
        *error = QStringLiteral("--plugin-dir needs the plug-in's --plugin NAME");
        return false;
    }
    if (!dir.isDir()) {
        *error = QStringLiteral("--plugin-dir: no folder %1").arg(dir.filePath());
        return false;
    }
    folder = dir.absoluteFilePath();
    return true;
}

void PluginChoice::apply() const
{
    if (folder.isEmpty())
        return;
    if (KPluginManager* plugins = KPluginManager::getInstance())
        plugins->registerPlugin(name, folder);
    zorplin::setPluginResourcePath(name, folder);
}
