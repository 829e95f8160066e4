#include "solvixlog.h"

#include "vmolite/logging/kxloggerlite.h"

namespace {

constexpr wchar_t kTag[] = L"solvix";

void write(const std::wstring& level, const char* function, const QString& message)
{
    // Both markers are filled in one pass, so a "%2" inside the function name stays literal.
    const QString text = QStringLiteral("[%1] %2").arg(QLatin1String(function), message);
    KxLoggerLite::writeMsg(level, kTag, text.toStdWString().c_str());
}

} // namespace

void SolvixLog::info(const char* function, const QString& message)
{
    write(KxLoggerLite::Info(), function, message);
}

void SolvixLog::warning(const char* function, const QString& message)
{
    write(KxLoggerLite::Warning(), function, message);
}
