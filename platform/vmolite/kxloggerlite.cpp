#include "vmolite/kxloggerlite.h"

#include "qlx/dirs.h"
#include "testing/logcapturestore.h"
#include "vmolite/bufferedlinewriter.h"

#include <QDateTime>
#include <QMutex>

namespace {

constexpr qint64 kOffsetRecheckMs = 60 * 1000;
// Information lines are held this long at most; warnings and errors are
// written at once, with everything held before them.
constexpr int kFlushIntervalMs = 200;

struct LogFile
{
    QMutex mutex;
    // Local time costs a look at the zone file per call; the offset is
    // cached and checked again once a minute.
    int utcOffsetSecs = 0;
    qint64 offsetValidUntilMs = 0;
    BufferedLineWriter writer{kFlushIntervalMs};
};

// Called under the log's mutex.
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

QString filePath()
{
    return qlx::dirs::officeHome() + QStringLiteral("/log/ambrel.log");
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
    // Asked for by whoever is about to read the file.
    flush();
    return filePath();
}

void KxLoggerLite::writeMsg(const std::wstring& level, const wchar_t* tag, const wchar_t* text)
{
    const QString levelText = QString::fromStdWString(level);
    const QString tagText = fromWide(tag);
    const QString lineText = fromWide(text);
    platform::testing::LogCaptureStore::instance().append(levelText, tagText, lineText);

    LogFile& log = logFile();
    // One lock over the time and the append keeps the lines in time order.
    QMutexLocker lock(&log.mutex);
    const QByteArray line =
        QStringLiteral("%1 [%2] [%3] %4\n").arg(timestamp(log), levelText, tagText, lineText).toUtf8();
    log.writer.append(filePath(), line, level != Info());
}

void KxLoggerLite::flush()
{
    logFile().writer.flush();
}

int KxLoggerLite::flushIntervalMs()
{
    return kFlushIntervalMs;
}

void KxLoggerLite::writeInfo(const wchar_t* tag, const wchar_t* text)
{
    writeMsg(Info(), tag, text);
}
