#include "core/logline.h"

#include "vmolite/kxloggerlite.h"

#include <utility>

namespace {

QString startOf(const char* function, const QString& message)
{
    return QLatin1Char('[') + QLatin1String(function ? function : "") + QLatin1String("] ") + message;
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
    m_text += m_firstPair ? QLatin1String(" ") : QLatin1String(", ");
    m_firstPair = false;
    m_text += QLatin1String(key ? key : "");
    m_text += QLatin1String(": ");
    m_text += value;
    return *this;
}
