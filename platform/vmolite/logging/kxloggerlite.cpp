#include "vmolite/logging/kxloggerlite.h"

#include "qlx/homefilepath.h"
#include "testing/logcapturestore.h"
#include "vmolite/logging/bufferedlinewriter.h"

#include <QDateTime>
#include <QMutex>

#include <cstdlib>
#include <cwchar>
#include <limits>

namespace {

const char kLogFile[] = "/log/ambrel.log";
const wchar_t kInfoLevel[] = L"info";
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
    // The stamp up to its seconds, made once per second: formatting a date
    // is most of a line's cost otherwise.
    qint64 stampSecond = std::numeric_limits<qint64>::min();
    QString stampPrefix;
    BufferedLineWriter writer{kFlushIntervalMs};
};

// "yyyy-MM-ddTHH:mm:ss.zzz" in local time. Called under the log's mutex.
QString timestamp(LogFile& log)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now >= log.offsetValidUntilMs) {
        log.utcOffsetSecs = QDateTime::currentDateTime().offsetFromUtc();
        log.offsetValidUntilMs = now + kOffsetRecheckMs;
        log.stampSecond = std::numeric_limits<qint64>::min();
    }
    const qint64 local = now + qint64(log.utcOffsetSecs) * 1000;
    const qint64 second = local >= 0 ? local / 1000 : -((-local + 999) / 1000);
    if (second != log.stampSecond) {
        log.stampSecond = second;
        log.stampPrefix =
            QDateTime::fromSecsSinceEpoch(second, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss."));
    }
    const int ms = int(local - second * 1000);
    QString stamp = log.stampPrefix;
    stamp += QLatin1Char(char('0' + ms / 100));
    stamp += QLatin1Char(char('0' + ms / 10 % 10));
    stamp += QLatin1Char(char('0' + ms % 10));
    return stamp;
}

QString filePath()
{
    thread_local qlx::HomeFilePath file{QLatin1String(kLogFile)};
    return file.path();
}

LogFile& logFile()
{
    // Never destroyed: another thread may still log while the process ends.
    // What is held then is written by the exit handler.
    static LogFile* const log = [] {
        const auto made = new LogFile;
        std::atexit([] { logFile().writer.flush(); });
        return made;
    }();
    return *log;
}

// Wide text is UTF-32 here. Qt's own conversion goes through a codec and
// costs more than the rest of a line; code points are copied directly.
QString fromWide(const wchar_t* text, std::size_t length)
{
    if constexpr (sizeof(wchar_t) != sizeof(char32_t))
        return QString::fromWCharArray(text, int(length));
    QString result;
    result.reserve(int(length));
    for (std::size_t i = 0; i < length; ++i) {
        const auto code = char32_t(text[i]);
        if (code < 0x10000) {
            result += QChar(ushort(code));
        } else if (code <= 0x10FFFF) {
            result += QChar(QChar::highSurrogate(code));
            result += QChar(QChar::lowSurrogate(code));
        } else {
            result += QChar(QChar::ReplacementCharacter);
        }
    }
    return result;
}

QString fromWide(const wchar_t* text)
{
    return text ? fromWide(text, std::wcslen(text)) : QString();
}

} // namespace

std::wstring KxLoggerLite::Info()
{
    return kInfoLevel;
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
    const QString levelText = fromWide(level.data(), level.size());
    const QString tagText = fromWide(tag);
    const QString lineText = fromWide(text);
    platform::testing::LogCaptureStore::instance().append(levelText, tagText, lineText);

    LogFile& log = logFile();
    // One lock over the time and the append keeps the lines in time order.
    QMutexLocker lock(&log.mutex);
    // "<time> [<level>] [<tag>] <text>", put together without parsing a pattern.
    QString full = timestamp(log);
    full.reserve(full.size() + levelText.size() + tagText.size() + lineText.size() + 7);
    full += QLatin1String(" [");
    full += levelText;
    full += QLatin1String("] [");
    full += tagText;
    full += QLatin1String("] ");
    full += lineText;
    full += QLatin1Char('\n');
    const QByteArray line = full.toUtf8();
    log.writer.append(filePath(), line, level != kInfoLevel);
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
