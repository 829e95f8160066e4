#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace qlx {
class KPluginsSettings;
}

// The older client's one object on the suite's plug-in settings. Qt parses the
// whole file when a settings object opens it, and keeps it parsed between
// objects only while it is small, so the client keeps this one from its first
// use to its end. Before every use it looks at the file and reads it again when
// another process wrote it since: a look costs one stat, and no local-time
// conversion, where Qt's own check on a new object converts the file's time.
class KNorvaneSettingsStore
{
public:
    KNorvaneSettingsStore();
    ~KNorvaneSettingsStore();

    KNorvaneSettingsStore(const KNorvaneSettingsStore&) = delete;
    KNorvaneSettingsStore& operator=(const KNorvaneSettingsStore&) = delete;

    // The kept settings at the top level, up to date with the file (opened on
    // the first call, and again when the home folder changed).
    qlx::KPluginsSettings& settings();
    // Writes the changes made through settings() to the file.
    void sync();

private:
    // What the file looked like: another process's write changes at least one of these.
    struct FileStamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;

        bool operator==(const FileStamp& other) const;
    };

    FileStamp stamp() const;

    std::unique_ptr<qlx::KPluginsSettings> m_settings;
    QString m_path;
    QByteArray m_encodedPath;
    FileStamp m_seen;
};
