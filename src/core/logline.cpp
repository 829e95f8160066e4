/*
 * A line is built in m_text: the constructor lays down the function and message, addPair() appends
 * to it, and the destructor hands the finished text to KxLoggerLite. Messages and values pass
 * through escaped() on their way in, so one LogLine gives one line of output. Function names and
 * keys are added as they are and should be plain literals.
 */
#include "core/logline.h"

#include "vmolite/kxloggerlite.h"

#include <algorithm>
#include <utility>

namespace {

// Covers more than CR and LF: the control category includes tab and U+0085, and the two separator
// categories cover U+2028 and U+2029.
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
    // Ordinary text is returned as it is, without building a second string.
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

QString startOf(const char* function, const QString& message)
{
    return QLatin1Char('[') + QLatin1String(function ? function : "") + QLatin1String("] ") +
           escaped(message);
}

} // namespace

LogLine::LogLine(std::wstring level, const wchar_t* tag, const char* function, const char* message)
    : m_level(std::move(level))
    , m_tag(tag)
    , m_text(startOf(function, QLatin1String(message ? message : "")))
{}

LogLine::LogLine(std::wstring level, const wchar_t* tag, const char* function, const QString& message)
    : m_level(std::move(level))
    , m_tag(tag)
    , m_text(startOf(function, message))
{}

LogLine::~LogLine()
{
    KxLoggerLite::writeMsg(m_level, m_tag, m_text.toStdWString().c_str());
}

LogLine& LogLine::addPair(const char* key, const QString& value)
{
    // A space ends the message and commas part the pairs: "[A::f] failed key: x, name: y".
    m_text += m_firstPair ? QLatin1String(" ") : QLatin1String(", ");
    m_firstPair = false;
    m_text += QLatin1String(key ? key : "");
    m_text += QLatin1String(": ");
    m_text += escaped(value);
    return *this;
}
