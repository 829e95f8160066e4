/*
 * Combines two layers: flock keeps other processes out, and a mutex-guarded registry counts the
 * holders inside this one. The first successful tryOnce opens and locks the file; later ones on
 * the same path only raise the shared count. Each instance counts its own locks in m_held, so it
 * cannot undo more than it took.
 */
#include "qlx/kprocesslockinstance.h"

#include "qlx/dirs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const int kPollIntervalMs = 10;

// What this process holds: one locked descriptor per file and how many
// successful tryLock calls still stand on it.
struct HeldLock
{
    int fd = -1;
    int count = 0;
};

struct LockRegistry
{
    QMutex mutex;
    QHash<QString, HeldLock> held;
};

LockRegistry& registry()
{
    static LockRegistry instance;
    return instance;
}

} // namespace

IKProcessLockInstance* _XCreateKProcessLockInstance(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    return new KProcessLockInstance(name);
}

KProcessLockInstance::KProcessLockInstance(const QString& name)
    : m_path(lockFilePath(name))
{}

KProcessLockInstance::~KProcessLockInstance() = default;

QString KProcessLockInstance::lockFilePath(const QString& name)
{
    // Percent-encoding keeps distinct names distinct and the file name safe.
    const QString safe = QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), "/"));
    // The name "a/b" gives the file "process-a%2Fb.lock".
    return qlx::dirs::officeHome() + QStringLiteral("/locks/process-%1.lock").arg(safe);
}

bool KProcessLockInstance::tryOnce()
{
    LockRegistry& reg = registry();
    QMutexLocker lock(&reg.mutex);
    // operator[] inserts an empty entry for a new path, which is why the failure path below
    // removes it.
    HeldLock& entry = reg.held[m_path];
    if (entry.count > 0) {
        ++entry.count;
        ++m_held;
        return true;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // An flock belongs to the open file, so a second open in this process would conflict with the
    // first; the count above avoids that. LOCK_NB keeps the registry mutex from being held during
    // a wait.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        entry.fd = fd;
        entry.count = 1;
        ++m_held;
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    reg.held.remove(m_path);
    return false;
}

bool KProcessLockInstance::tryLock(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (tryOnce())
            return true;
        // A timeout of 0 makes one attempt. With 25 the sleeps are about 10, 10 and 5 ms, with a
        // last attempt after them.
        const qint64 left = qint64(timeoutMs) - timer.elapsed();
        if (left <= 0)
            return false;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, kPollIntervalMs)));
    }
}

bool KProcessLockInstance::unlock()
{
    LockRegistry& reg = registry();
    QMutexLocker lock(&reg.mutex);
    if (m_held == 0)
        return false;
    --m_held;
    auto it = reg.held.find(m_path);
    if (it == reg.held.end())
        return true;
    // If two instances locked once each, the first unlock leaves 1 and the file stays locked; the
    // second closes it.
    if (--it->count == 0) {
        ::flock(it->fd, LOCK_UN);
        ::close(it->fd);
        reg.held.erase(it);
    }
    return true;
}

void KProcessLockInstance::release()
{
    // unlock returns false once m_held is 0, which ends the loop. The pointer is invalid after
    // this call.
    while (unlock()) {
    }
    delete this;
}
