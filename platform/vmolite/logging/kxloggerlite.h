#pragma once

#include <QString>

#include <string>

// The host's logger. Lines go to "<home>/log/ambrel.log" and, while a test
// enables it, to an in-process capture. The file is written through one open,
// buffered writer: information lines reach it within flushIntervalMs(), a
// warning or an error at once together with every line before it, and all of
// them at the application's quit, at a normal process end, on flush() and
// when a reader asks for logFilePath().
class KxLoggerLite
{
public:
    static std::wstring Info();
    static std::wstring Warning();
    static std::wstring Error();

    static void writeMsg(const std::wstring& level, const wchar_t* tag, const wchar_t* text);
    static void writeInfo(const wchar_t* tag, const wchar_t* text);

    static QString logFilePath();
    // Writes out the lines held; safe from any thread.
    static void flush();
    static int flushIntervalMs();
};
