#include "vmolite/logging/kdcinfoc.h"

#include "qlx/homefilepath.h"
#include "testing/eventcapturestore.h"
#include "vmolite/logging/bufferedlinewriter.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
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

// Printable ASCII that a JSON string holds as it is.
bool plainAscii(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\')
            return false;
    }
    return true;
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8.
void appendJsonString(QByteArray& out, const QString& text)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    if (plainAscii(text)) {
        // Most names and values: copied without a conversion.
        const int at = out.size();
        out.resize(at + text.size());
        char* to = out.data() + at;
        for (const QChar c : text)
            *to++ = char(c.unicode());
        out += '"';
        return;
    }
    // Every byte of a UTF-8 sequence is 0x80 or above, so escaping byte by byte
    // leaves the sequences whole.
    for (const char byte : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(byte);
        switch (u) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 0xf];
            } else {
                out += byte;
            }
        }
    }
    out += '"';
}

// The line built directly as UTF-8: through QJsonDocument it costs more than the
// rest of posting an event. Keys in the order QJsonDocument writes them.
QByteArray eventLine(const QString& eventName, const KDcInfoC::Fields& fields, uint first, uint second,
                     double probability, bool flag)
{
    int size = 96 + eventName.size();
    for (const auto& field : fields)
        size += field.first.size() + field.second.size() + 8;
    QByteArray line;
    line.reserve(size);
    line += "{\"event\":";
    appendJsonString(line, eventName);
    line += ",\"fields\":[";
    for (int i = 0; i < fields.size(); ++i) {
        line += i == 0 ? "[" : ",[";
        appendJsonString(line, fields.at(i).first);
        line += ',';
        appendJsonString(line, fields.at(i).second);
        line += ']';
    }
    line += "],\"first\":";
    line += QByteArray::number(first);
    line += ",\"flag\":";
    line += flag ? "true" : "false";
    line += ",\"probability\":";
    line += qIsFinite(probability)
                ? QString::number(probability, 'g', QLocale::FloatingPointShortest).toLatin1()
                : QByteArrayLiteral("null");
    line += ",\"second\":";
    line += QByteArray::number(second);
    line += ",\"time\":";
    line += QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    line += "}\n";
    return line;
}

// A value longer than KDcInfoC::LongestValue, as the event keeps it: its start
// (no surrogate pair split) and its whole length.
QString cutValue(const QString& value)
{
    int kept = KDcInfoC::LongestValue;
    if (value.at(kept - 1).isHighSurrogate() && value.at(kept).isLowSurrogate())
        --kept;
    return value.left(kept) + QStringLiteral("\u2026 (%1 characters, cut)").arg(value.size());
}

// The fields with every value too long for the collector cut; most events have none.
KDcInfoC::Fields cutFields(const KDcInfoC::Fields& fields)
{
    const auto tooLong = [](const QPair<QString, QString>& field) {
        return field.second.size() > KDcInfoC::LongestValue;
    };
    if (std::none_of(fields.cbegin(), fields.cend(), tooLong))
        return fields;
    KDcInfoC::Fields cut = fields;
    for (auto& field : cut) {
        if (tooLong(field))
            field.second = cutValue(field.second);
    }
    return cut;
}

QString filePath()
{
    thread_local qlx::HomeFilePath file{QLatin1String(kEventsFile)};
    return file.path();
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
    const Fields kept = cutFields(fields);
    platform::testing::EventCaptureStore::instance().append(
        {eventName, kept, first, second, probability, flag});

    eventsWriter().append(filePath(), eventLine(eventName, kept, first, second, probability, flag));
}

void KDcInfoC::postGeneralEvent(const QString& eventName, const QMap<QString, QString>& fields, uint first,
                                uint second, double probability, bool flag)
{
    Fields ordered;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        ordered.append({it.key(), it.value()});
    postGeneralEvent(eventName, ordered, first, second, probability, flag);
}
