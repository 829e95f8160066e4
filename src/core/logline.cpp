/*
 * Builds one log line in memory and hands it to KxLoggerLite when the LogLine object is destroyed.
 * The constructors form the "[function] message" start, addPair appends to the same text, and the
 * destructor does the single write. Text that may be long is cut first and escaped second, so the
 * limits count characters as received and a line full of control characters can come out longer
 * than its limit.
 */
#include "core/logline.h"

#include "vmolite/logging/kxloggerlite.h"

#include <algorithm>
#include <utility>

namespace {

bool breaksLine(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Messages and values carry channel codes and server texts: a CR, LF or other
// control character in them must not start a forged line of the log.
QString escaped(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), breaksLine))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!breaksLine(c)) {
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("\\t");
        } else if (c.unicode() < 0x100) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

// What a page or server sent, cut where it would flood the log.
QString logged(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    return cutText(text, limit, QStringLiteral("\u2026 (%1 characters, cut)").arg(text.size()));
}

QString startOf(const char* function, const QString& message)
{
    return QLatin1Char('[') + QLatin1String(function ? function : "") + QLatin1String("] ") +
           escaped(message);
}

} // namespace

QString cutText(const QString& text, int limit, QStringView mark)
{
    if (text.size() <= limit)
        return text;
    // A negative limit keeps nothing. The size check above guarantees that index `kept` exists, so
    // both halves of a pair can be inspected: with limit 5 and a pair at indexes 4 and 5, only 4
    // characters stay.
    int kept = qMax(0, limit);
    if (kept > 0 && text.at(kept - 1).isHighSurrogate() && text.at(kept).isLowSurrogate())
        --kept;
    QString out;
    out.reserve(kept + int(mark.size()));
    out.append(text.constData(), kept);
    out.append(mark);
    return out;
}

// A char message is read as Latin-1 and is not cut. The tag pointer is stored as it is and must
// stay valid until the destructor runs; the macros pass literals.
LogLine::LogLine(std::wstring level, const wchar_t* tag, const char* function, const char* message)
    : m_level(std::move(level))
    , m_tag(tag)
    , m_text(startOf(function, QLatin1String(message ? message : "")))
{}

LogLine::LogLine(std::wstring level, const wchar_t* tag, const char* function, const QString& message)
    : m_level(std::move(level))
    , m_tag(tag)
    , m_text(startOf(function, logged(message, LongestMessage)))
{}

LogLine::~LogLine()
{
    KxLoggerLite::writeMsg(m_level, m_tag, m_text.toStdWString().c_str());
}

LogLine& LogLine::addPair(const char* key, const QString& value)
{
    // A space separates the first pair from the message and a comma the later ones: "[A::b] done
    // id: 7, name: x".
    m_text += m_firstPair ? QLatin1String(" ") : QLatin1String(", ");
    m_firstPair = false;
    m_text += QLatin1String(key ? key : "");
    m_text += QLatin1String(": ");
    m_text += escaped(logged(value, LongestValue));
    return *this;
}
