#pragma once

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

// The plug-in a request comes from (--plugin NAME; empty: the host itself) and, with --plugin-dir, the
// folder it is installed in. The host registers that folder with its plug-in manager and as the
// plug-in's resource folder, where the module reads the plug-in's own "meta.json".
class PluginChoice
{
public:
    static const QCommandLineOption& pluginOption();
    static const QCommandLineOption& pluginDirOption();

    // False, with `error` set, for a folder without a plug-in name or one that is not a folder.
    bool read(const QCommandLineParser& parser, QString* error);
    // Registers the folder, when one was given.
    void apply() const;

    QString name;
    QString folder;
};
