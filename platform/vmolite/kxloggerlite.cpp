#include "vmolite/kxloggerlite.h"

#include "qlx/dirs.h"
#include "testing/logcapturestore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

namespace {

struct LogFile
{
    QMutex mutex;
    QFile file;
    // Local time costs a look at the zone file per call; the offset is
    // cached and checked again once a minute.
    int utcOffsetSecs = 0;
    qint64 offsetValidUntilMs = 0;
};

constexpr qint64 kOffsetRecheckMs = 60 * 1000;

QString timestamp(LogFile& log)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now >= log.offsetValidUntilMs) {
        log.utcOffsetSecs = QDateTime::currentDateTime().offsetFromUtc();
        log.offsetValidUntilMs = now + kOffsetRecheckMs;
    }
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, log.utcOffsetSecs)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

LogFile& logFile()
{
    static LogFile log;
    return log;
}

QString fromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

std::wstring KxLoggerLite::Info()
{
    return L"info";
}

std::wstring KxLoggerLite::Warning()
{
    return L"warning";
}

std::wstring KxLoggerLite::Error()
{
    return L"error";
}

QString KxLoggerLite::logFilePath()
{
    return qlx::dirs::officeHome() + QStringLiteral("/log/ambrel.log");
}

void KxLoggerLite::writeMsg(const std::wstring& level, const wchar_t* tag, const wchar_t* text)
{
    const QString levelText = QString::fromStdWString(level);
    const QString tagText = fromWide(tag);
    const QString lineText = fromWide(text);
    platform::testing::LogCaptureStore::instance().append(levelText, tagText, lineText);

    const QString path = logFilePath();
    LogFile& log = logFile();
    QMutexLocker lock(&log.mutex);
    const QByteArray line =
        QStringLiteral("%1 [%2] [%3] %4\n").arg(timestamp(log), levelText, tagText, lineText).toUtf8();
    if (log.file.fileName() != path || !log.file.isOpen()) {
        log.file.close();
        QDir().mkpath(QFileInfo(path).absolutePath());
        log.file.setFileName(path);
        if (!log.file.open(QIODevice::Append | QIODevice::WriteOnly))
            return; // logging never fails visibly
    }
    log.file.write(line);
    log.file.flush();
}

void KxLoggerLite::writeInfo(const wchar_t* tag, const wchar_t* text)
{
    writeMsg(Info(), tag, text);
}
