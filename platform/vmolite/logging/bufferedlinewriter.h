#pragma once

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QString>

class QCoreApplication;

// Appends lines to one file through a descriptor kept open. Lines are held in
// memory and written together: a flush interval after the first line held,
// at once when asked (flush(), or a line that must not wait), when the held
// bytes pass a limit, when the application is about to quit and when the
// writer ends with the process. A crash loses at most one interval of lines.
// Safe to use from any thread; the timer runs in the application's thread,
// and without an application every line is written at once.
class BufferedLineWriter
{
public:
    explicit BufferedLineWriter(int flushIntervalMs);
    ~BufferedLineWriter();

    BufferedLineWriter(const BufferedLineWriter&) = delete;
    BufferedLineWriter& operator=(const BufferedLineWriter&) = delete;

    // Holds `line` for the file at `path`, creating its folder when needed. A
    // new path first writes out what the old one held.
    void append(const QString& path, const QByteArray& line, bool flushNow = false);
    void flush();

    int flushIntervalMs() const;

private:
    void flushLocked();
    bool openLocked(const QString& path);
    void scheduleLocked(QCoreApplication* app);

    const int m_flushIntervalMs;
    QMutex m_mutex;
    QFile m_file;
    QString m_path;
    QByteArray m_held;
    // The application whose timer will flush, and the one whose quit does.
    QPointer<QCoreApplication> m_timerApp;
    bool m_timerPending = false;
    QPointer<QCoreApplication> m_quitApp;
};
