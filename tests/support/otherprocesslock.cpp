/*
 * Runs flock(1) in child processes so that a file lock is held, or probed, from outside this
 * process. A single QProcess member stands for the holder: hold starts it, release kills it and
 * waitUntilReleased lets it run out. The probe starts a process of its own and leaves the holder
 * alone.
 */
#include "support/otherprocesslock.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace testsupport {

namespace {

const char kHeld[] = "held";
constexpr int kStartTimeoutMs = 5000;

} // namespace

OtherProcessLock::OtherProcessLock()
    : m_flock(QStandardPaths::findExecutable(QStringLiteral("flock")))
{}

OtherProcessLock::~OtherProcessLock()
{
    release();
}

bool OtherProcessLock::hold(const QString& path, double seconds)
{
    if (!available())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_holder.start(m_flock, {QStringLiteral("-o"), QStringLiteral("-x"), path, QStringLiteral("-c"),
                             QStringLiteral("echo %1; sleep %2").arg(QLatin1String(kHeld)).arg(seconds)});
    // The shell echoes "held" once flock has the lock, so reading that word proves ownership. If
    // the lock is taken elsewhere, nothing is printed and this gives false after 5 seconds.
    return m_holder.waitForReadyRead(kStartTimeoutMs) && m_holder.readLine().trimmed() == QByteArray(kHeld);
}

void OtherProcessLock::release()
{
    if (m_holder.state() == QProcess::NotRunning)
        return;
    m_holder.kill();
    m_holder.waitForFinished(kStartTimeoutMs);
}

bool OtherProcessLock::waitUntilReleased(int timeoutMs)
{
    return m_holder.state() == QProcess::NotRunning || m_holder.waitForFinished(timeoutMs);
}

bool OtherProcessLock::freeForAnotherProcess(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // With -n flock fails at once instead of queueing, so exit code 0 means the lock was free and
    // "true" ran.
    return QProcess::execute(m_flock, {QStringLiteral("-n"), QStringLiteral("-x"), path, QStringLiteral("-c"),
                                       QStringLiteral("true")}) == 0;
}

} // namespace testsupport
