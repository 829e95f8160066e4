#pragma once

#include <QString>

#include <string>

// The host's logger. Lines go to "<home>/log/ambrel.log" and, while a test
// enables it, to an in-process capture.
class KxLoggerLite
{
public:
    static std::wstring Info();
    static std::wstring Warning();
    static std::wstring Error();

    static void writeMsg(const std::wstring& level, const wchar_t* tag, const wchar_t* text);
    static void writeInfo(const wchar_t* tag, const wchar_t* text);

    static QString logFilePath();
};
