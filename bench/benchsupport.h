#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

// What the benchmark programs share: bounded waits, child processes, the time
// zone variable and a watch on a folder's opened files.
namespace bench {

// Runs the event loop until `done`; false when `deadlineMs` passed first.
template <typename Done> bool spinUntil(const Done& done, int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// A built program: the tools in the binary folder, the helpers beside the benchmarks.
inline QString binaryPath(const QString& name)
{
    return QStringLiteral(AMBREL_BENCH_BIN_DIR "/") + name;
}

inline QString benchPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Runs `program` to its end within `deadlineMs`; true when it exited with 0.
// `output` gets its standard output.
inline bool runProcess(const QString& program, const QStringList& arguments, int deadlineMs,
                       QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(deadlineMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Sets TZ (or unsets it, for null) while it lives.
class ZoneVariable
{
public:
    explicit ZoneVariable(const char* value)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = std::string(old);
        set(value);
    }
    ~ZoneVariable() { set(m_old ? m_old->c_str() : nullptr); }

    ZoneVariable(const ZoneVariable&) = delete;
    ZoneVariable& operator=(const ZoneVariable&) = delete;

private:
    static void set(const char* value)
    {
        if (value)
            setenv("TZ", value, 1);
        else
            unsetenv("TZ");
        tzset();
    }

    std::optional<std::string> m_old;
};

// Counts the files opened in a folder from the moment it is made (inotify).
class OpenWatch
{
public:
    explicit OpenWatch(const QString& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Opens seen so far; -1 when the watch could not be made.
    int opens() const
    {
        if (m_fd < 0)
            return -1;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++m_opens;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    mutable int m_opens = 0;
};

// An event line of the data-collection file's form, built as the client builds it.
inline QByteArray eventLine(const QString& name)
{
    QJsonArray pairs;
    pairs.append(QJsonArray{QStringLiteral("backend"), QStringLiteral("solvix")});
    pairs.append(QJsonArray{QStringLiteral("code"), QStringLiteral("AMBB01")});
    pairs.append(QJsonArray{QStringLiteral("type"), QStringLiteral("fromlocalcache")});
    pairs.append(QJsonArray{QStringLiteral("elapse"), QStringLiteral("0")});
    const QJsonObject line{{QStringLiteral("event"), name},
                           {QStringLiteral("fields"), pairs},
                           {QStringLiteral("first"), 0},
                           {QStringLiteral("second"), 0},
                           {QStringLiteral("probability"), 1.0},
                           {QStringLiteral("flag"), false},
                           {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace bench
