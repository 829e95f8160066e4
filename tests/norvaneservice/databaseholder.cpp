/*
 * Starts the helper process, takes its first output line as the sign that the lock is held, and
 * ends it by closing its standard input, with a time limit on each wait.
 */
#include "databaseholder.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

namespace {

const char kHeld[] = "held";
constexpr int kProcessWaitMs = 10000;

} // namespace

DatabaseHolder::~DatabaseHolder()
{
    release();
}

bool DatabaseHolder::hold(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_holder.start(QStringLiteral(AMBREL_TEST_BIN_DIR "/norvane-db-holder"), {path});
    if (!m_holder.waitForStarted(kProcessWaitMs))
        return false;
    // Output may arrive in pieces, so this waits for a whole line before reading.
    while (!m_holder.canReadLine()) {
        if (!m_holder.waitForReadyRead(kProcessWaitMs))
            return false;
    }
    return m_holder.readLine().trimmed() == QByteArray(kHeld);
}

bool DatabaseHolder::release()
{
    if (m_holder.state() == QProcess::NotRunning)
        return true;
    m_holder.closeWriteChannel();
    return m_holder.waitForFinished(kProcessWaitMs);
}

} // namespace testsupport
