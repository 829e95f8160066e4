#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace qlx {

// The suite's plug-in settings store: one INI file per scope under the home
// folder, shared by every process of the suite. Each object reads the file
// when it is made and writes its changes back on sync() and when it ends, so
// a fresh object sees what another process wrote (the file is locked while
// it is written). An object that only reads never takes the lock.
class KPluginsSettings
{
public:
    enum Scope
    {
        UserScope, // the signed-in person's settings: "<home>/settings/plugins.ini"
    };

    explicit KPluginsSettings(Scope scope = UserScope);
    ~KPluginsSettings();

    KPluginsSettings(const KPluginsSettings&) = delete;
    KPluginsSettings& operator=(const KPluginsSettings&) = delete;

    // Groups nest: beginGroup("a/b") equals beginGroup("a") then beginGroup("b").
    void beginGroup(const QString& prefix);
    void endGroup();
    QString group() const;

    QStringList childGroups() const;
    QStringList childKeys() const;
    QStringList allKeys() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    // Removes the key, or the whole group of that name with everything in it.
    void remove(const QString& key);

    void sync();
    QSettings::Status status() const;

    QString fileName() const;
    static QString filePath(Scope scope = UserScope);

private:
    void aboutToChange();

    std::unique_ptr<QSettings> m_settings;
    bool m_changed = false;
};

} // namespace qlx
