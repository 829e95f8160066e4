#include "vmolite/kdcinfoc.h"

#include "qlx/dirs.h"
#include "testing/eventcapturestore.h"
#include "vmolite/bufferedlinewriter.h"

#include <QDateTime>
#include <QLocale>

#include <cstdlib>

namespace {

const char kEventsFile[] = "/log/events.jsonl";
// Events are held this long at most before they reach the file.
constexpr int kFlushIntervalMs = 200;

BufferedLineWriter& eventsWriter()
{
    // Never destroyed: another thread may still post while the process ends.
    // What is held then is written by the exit handler.
    static BufferedLineWriter* const writer = [] {
        const auto made = new BufferedLineWriter(kFlushIntervalMs);
        std::atexit([] { eventsWriter().flush(); });
        return made;
    }();
    return *writer;
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8.
void appendJsonString(QString& out, const QString& text)
{
    static const char kHex[] = "0123456789abcdef";
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(kHex[u >> 4]);
                out += QLatin1Char(kHex[u & 0xf]);
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

// The line built directly: through QJsonDocument it costs more than the rest of
// posting an event. Keys in the order QJsonDocument writes them.
QByteArray eventLine(const QString& eventName, const KDcInfoC::Fields& fields, uint first, uint second,
                     double probability, bool flag)
{
    QString line;
    line.reserve(64 + eventName.size() + fields.size() * 24);
    line += QLatin1String("{\"event\":");
    appendJsonString(line, eventName);
    line += QLatin1String(",\"fields\":[");
    for (int i = 0; i < fields.size(); ++i) {
        line += QLatin1String(i == 0 ? "[" : ",[");
        appendJsonString(line, fields.at(i).first);
        line += QLatin1Char(',');
        appendJsonString(line, fields.at(i).second);
        line += QLatin1Char(']');
    }
    line += QLatin1String("],\"first\":");
    line += QString::number(first);
    line += QLatin1String(",\"flag\":");
    line += QLatin1String(flag ? "true" : "false");
    line += QLatin1String(",\"probability\":");
    line += qIsFinite(probability) ? QString::number(probability, 'g', QLocale::FloatingPointShortest)
                                   : QStringLiteral("null");
    line += QLatin1String(",\"second\":");
    line += QString::number(second);
    line += QLatin1String(",\"time\":");
    line += QString::number(QDateTime::currentMSecsSinceEpoch());
    line += QLatin1String("}\n");
    return line.toUtf8();
}

QString filePath()
{
    return qlx::dirs::officeHome() + QLatin1String(kEventsFile);
}

} // namespace

KDcInfoC* KDcInfoC::instance()
{
    if (!platform::testing::EventCaptureStore::instance().dataCollectionAvailable())
        return nullptr;
    static KDcInfoC client;
    return &client;
}

void KDcInfoC::flush()
{
    eventsWriter().flush();
}

int KDcInfoC::flushIntervalMs()
{
    return kFlushIntervalMs;
}

QString KDcInfoC::eventsFilePath()
{
    // Asked for by whoever is about to read the file.
    flush();
    return filePath();
}

void KDcInfoC::postGeneralEvent(const QString& eventName, const Fields& fields, uint first, uint second,
                                double probability, bool flag)
{
    platform::testing::EventCaptureStore::instance().append(
        {eventName, fields, first, second, probability, flag});

    eventsWriter().append(filePath(), eventLine(eventName, fields, first, second, probability, flag));
}

void KDcInfoC::postGeneralEvent(const QString& eventName, const QMap<QString, QString>& fields, uint first,
                                uint second, double probability, bool flag)
{
    Fields ordered;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        ordered.append({it.key(), it.value()});
    postGeneralEvent(eventName, ordered, first, second, probability, flag);
}
