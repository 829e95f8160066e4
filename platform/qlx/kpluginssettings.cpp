#include "qlx/kpluginssettings.h"

#include "qlx/dirs.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>

namespace qlx {

namespace {

const char kUserSettingsFile[] = "/settings/plugins.ini";

} // namespace

QString KPluginsSettings::filePath(Scope scope)
{
    switch (scope) {
    case UserScope:
        break;
    }
    return dirs::officeHome() + QLatin1String(kUserSettingsFile);
}

KPluginsSettings::KPluginsSettings(Scope scope)
{
    const QString path = filePath(scope);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // QSettings parses the file while it is constructed, so the status already tells here whether
    // that worked.
    if (m_settings->status() != QSettings::NoError) {
        // Unreadable parts read as absent; the caller's defaults apply.
        const QString line = QStringLiteral("plugin settings unreadable, defaults apply. file: %1").arg(path);
        KxLoggerLite::writeMsg(KxLoggerLite::Warning(), L"qlx", line.toStdWString().c_str());
    }
}

KPluginsSettings::~KPluginsSettings()
{
    // An object that only read leaves the file alone: syncing it would take
    // the file's lock on every cache look-up.
    if (m_changed)
        m_settings->sync();
}

void KPluginsSettings::aboutToChange()
{
    if (m_changed)
        return;
    // The flag also limits mkpath to one call per object, however many keys are written.
    m_changed = true;
    // Made before the first change, for the file and its lock.
    QDir().mkpath(QFileInfo(m_settings->fileName()).absolutePath());
}

void KPluginsSettings::beginGroup(const QString& prefix)
{
    m_settings->beginGroup(prefix);
}

void KPluginsSettings::endGroup()
{
    m_settings->endGroup();
}

QString KPluginsSettings::group() const
{
    return m_settings->group();
}

QStringList KPluginsSettings::childGroups() const
{
    return m_settings->childGroups();
}

QStringList KPluginsSettings::childKeys() const
{
    return m_settings->childKeys();
}

QStringList KPluginsSettings::allKeys() const
{
    return m_settings->allKeys();
}

bool KPluginsSettings::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QVariant KPluginsSettings::value(const QString& key, const QVariant& defaultValue) const
{
    // Keys are relative to the current group: after beginGroup("a"), the key "b" reads "a/b".
    return m_settings->value(key, defaultValue);
}

void KPluginsSettings::setValue(const QString& key, const QVariant& value)
{
    aboutToChange();
    m_settings->setValue(key, value);
}

void KPluginsSettings::remove(const QString& key)
{
    // Removing an absent key marks the object as well, so the destructor still syncs.
    aboutToChange();
    m_settings->remove(key);
}

void KPluginsSettings::sync()
{
    // Writes pending changes and also takes in what other processes have written. It runs even
    // when this object changed nothing, and m_changed stays as it was.
    m_settings->sync();
}

QSettings::Status KPluginsSettings::status() const
{
    return m_settings->status();
}

QString KPluginsSettings::fileName() const
{
    return m_settings->fileName();
}

} // namespace qlx
