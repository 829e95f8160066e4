#include "vmolite/logging/bufferedlinewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

// Past this a burst of lines is written without waiting for the timer.
constexpr int kMaxHeldBytes = 64 * 1024;

} // namespace

BufferedLineWriter::BufferedLineWriter(int flushIntervalMs)
    : m_flushIntervalMs(flushIntervalMs)
{}

BufferedLineWriter::~BufferedLineWriter()
{
    flush();
}

int BufferedLineWriter::flushIntervalMs() const
{
    return m_flushIntervalMs;
}

void BufferedLineWriter::append(const QString& path, const QByteArray& line, bool flushNow)
{
    QCoreApplication* app = QCoreApplication::instance();
    QMutexLocker lock(&m_mutex);
    if (path != m_path) {
        flushLocked();
        m_file.close();
        m_path = path;
    }
    m_held += line;
    if (flushNow || !app || m_held.size() >= kMaxHeldBytes) {
        flushLocked();
        return;
    }
    scheduleLocked(app);
}

void BufferedLineWriter::flush()
{
    QMutexLocker lock(&m_mutex);
    flushLocked();
}

void BufferedLineWriter::flushLocked()
{
    if (m_held.isEmpty())
        return;
    if (openLocked(m_path))
        m_file.write(m_held); // the writers never fail visibly
    m_held.clear();
}

bool BufferedLineWriter::openLocked(const QString& path)
{
    const bool wasOpen = m_file.isOpen() && m_file.fileName() == path;
    if (wasOpen && QFileInfo::exists(path))
        return true;
    m_file.close();
    if (path.isEmpty())
        return false;
    // A file removed while open would swallow the lines: open it again. But a
    // folder removed with it (a temporary home that ended) is not made again.
    const QString folder = QFileInfo(path).absolutePath();
    if (wasOpen && !QFileInfo::exists(folder))
        return false;
    QDir().mkpath(folder);
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void BufferedLineWriter::scheduleLocked(QCoreApplication* app)
{
    if (m_quitApp != app) {
        m_quitApp = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { flush(); });
    }
    if (m_timerPending && m_timerApp == app)
        return;
    m_timerPending = true;
    m_timerApp = app;
    const auto start = [this, app] {
        QTimer::singleShot(m_flushIntervalMs, app, [this] {
            QMutexLocker lock(&m_mutex);
            m_timerPending = false;
            flushLocked();
        });
    };
    if (QThread::currentThread() == app->thread())
        start();
    else
        QMetaObject::invokeMethod(app, start, Qt::QueuedConnection);
}
