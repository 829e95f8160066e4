#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class KPlugin;

// The host's registry of plug-ins. The host registers what it installed
// (the sample host registers the module it loaded); pluginPath answers where
// a plug-in of that name is installed by default: the folder it was loaded
// from when it is in the process, else the folder of the suite's shared library.
class KPluginManager : public QObject
{
    Q_OBJECT

public:
    // Null without an application object or when a test switches it off.
    static KPluginManager* getInstance();

    void registerPlugin(const QString& name, const QString& localPath);
    void unregisterPlugin(const QString& name);
    // Null for a name that is not registered.
    KPlugin* getPlugin(const QString& name) const;
    QStringList pluginNames() const;
    // The object a loaded plug-in offers to others, by plug-in name (guarded:
    // an object that is gone is forgotten). Null when none was set.
    void setPluginInstanceObject(const QString& name, QObject* object);
    QObject* getPluginInstanceObject(const QString& name) const;
    void clearPluginInstanceObjects();
    // `flag` 1: the installation folder. A test may set another answer.
    QString pluginPath(const QString& name, int flag) const;

private:
    explicit KPluginManager(QObject* parent);

    QHash<QString, QPointer<KPlugin>> m_plugins;
    QHash<QString, QPointer<QObject>> m_instanceObjects;
};
