#pragma once

#include <QObject>
#include <QString>

// One plug-in the host knows: its name and the folder it is installed in.
// load() loads its library ("lib<name>.so" in that folder) once; the library
// stays loaded to the end of the process.
class KPlugin : public QObject
{
    Q_OBJECT

public:
    enum LoadState
    {
        NotLoaded = 0,
        NotFound = 1,
        LoadFailed = 2,
        Loaded = 3,
    };

    KPlugin(const QString& name, const QString& localPath, QObject* parent = nullptr);

    QString name() const { return m_name; }
    QString localPath() const { return m_localPath; }

    // `mode` and `flags` are the host's loading options; any values load.
    int load(int mode, int flags);
    int state() const { return m_state; }

private:
    QString m_name;
    QString m_localPath;
    int m_state = NotLoaded;
};
