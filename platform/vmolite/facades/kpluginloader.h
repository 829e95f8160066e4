#pragma once

#include <QObject>
#include <QString>

namespace qlx {
class PluginModule;
}

// Loads one of the suite's plug-ins ("<plug-in folder>/<name>/lib<name>.so")
// for a caller that needs its folder. load answers on a later turn of the
// event loop with pluginLoadSuccess or pluginLoadFailed, once per call; a
// loader that is deleted first answers nothing.
class KPluginLoader : public QObject
{
    Q_OBJECT

public:
    // `subName` names a part of the plug-in; empty for the plug-in itself.
    KPluginLoader(const QString& name, const QString& subName, QObject* parent = nullptr);
    ~KPluginLoader() override;

    QString name() const { return m_name; }
    QString subName() const { return m_subName; }
    // `mode` is the suite's loading option; every value loads the same way here.
    void load(int mode);
    bool isLoaded() const { return m_module != nullptr; }
    // The plug-in's folder; empty until it loaded.
    QString pluginDirPath() const;

Q_SIGNALS:
    void pluginLoadSuccess();
    void pluginLoadFailed();

private:
    void finishLoad();

    QString m_name;
    QString m_subName;
    qlx::PluginModule* m_module = nullptr;
};
