#include "win/winnamedmutex.h"

#include "qlx/dirs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win {

QString WinNamedMutex::lockFilePath(const QString& name)
{
    QString safe = name;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.{}-]")), QStringLiteral("_"));
    return qlx::dirs::officeHome() + QStringLiteral("/locks/mutex-%1.lock").arg(safe);
}

WinNamedMutex::WinNamedMutex(const QString& name)
{
    const QString path = lockFilePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    // The first handle holds the lock until it is closed; a handle made
    // meanwhile (in any process) finds it taken, which is "already exists".
    m_alreadyExists = ::flock(m_fd, LOCK_EX | LOCK_NB) != 0;
}

WinNamedMutex::~WinNamedMutex()
{
    close();
}

void WinNamedMutex::close()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace win
