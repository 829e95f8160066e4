#include "opsconfig/knorvanesettingsstore.h"

#include "qlx/kpluginssettings.h"

#include <QFile>

#include <sys/stat.h>

namespace {

constexpr qint64 kNsPerSecond = 1000 * 1000 * 1000;

} // namespace

bool KNorvaneSettingsStore::FileStamp::operator==(const FileStamp& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

KNorvaneSettingsStore::KNorvaneSettingsStore() = default;
KNorvaneSettingsStore::~KNorvaneSettingsStore() = default;

KNorvaneSettingsStore::FileStamp KNorvaneSettingsStore::stamp() const
{
    FileStamp seen;
    struct stat status
    {
    };
    if (::stat(m_encodedPath.constData(), &status) != 0)
        return seen;
    seen.exists = true;
    seen.device = quint64(status.st_dev);
    seen.inode = quint64(status.st_ino);
    seen.size = qint64(status.st_size);
    seen.modifiedNs = qint64(status.st_mtim.tv_sec) * kNsPerSecond + status.st_mtim.tv_nsec;
    seen.changedNs = qint64(status.st_ctim.tv_sec) * kNsPerSecond + status.st_ctim.tv_nsec;
    return seen;
}

qlx::KPluginsSettings& KNorvaneSettingsStore::settings()
{
    const QString path = qlx::KPluginsSettings::filePath(qlx::KPluginsSettings::UserScope);
    if (!m_settings || path != m_path) {
        m_path = path;
        m_encodedPath = QFile::encodeName(path);
        // Looked at before the file is read: a write that comes between is seen next time.
        m_seen = stamp();
        m_settings.reset(); // a new home's file is opened by a new object
        m_settings = std::make_unique<qlx::KPluginsSettings>(qlx::KPluginsSettings::UserScope);
        return *m_settings;
    }
    const FileStamp now = stamp();
    if (!(now == m_seen)) {
        m_seen = now;
        // Qt reads the file again when it differs from what it read last; an unchanged one is not read.
        m_settings->sync();
    }
    return *m_settings;
}

void KNorvaneSettingsStore::sync()
{
    // The file this write makes is looked at on the next use, and found unchanged by Qt.
    if (m_settings)
        m_settings->sync();
}
