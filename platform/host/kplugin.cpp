#include "host/kplugin.h"

#include "qlx/libfilename.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

KPlugin::KPlugin(const QString& name, const QString& localPath, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_localPath(localPath)
{}

int KPlugin::load(int mode, int flags)
{
    Q_UNUSED(mode)
    Q_UNUSED(flags)
    if (m_state == Loaded)
        return m_state;
    // Only an installed, absolute folder counts; a bare name would go through
    // the system's library search.
    const QString path = QDir(m_localPath).filePath(qlx::getLibFileName(m_name));
    if (m_localPath.isEmpty() || !QDir::isAbsolutePath(m_localPath) || !QFileInfo::exists(path)) {
        m_state = NotFound;
        return m_state;
    }
    QLibrary library(path); // not unloaded on destruction
    m_state = library.load() ? Loaded : LoadFailed;
    return m_state;
}
