#pragma once

#include <cstdarg>

// The ten entry points of the suite's run-time logging library "vmolog".
// Wide formats follow the Windows convention: in a wide format "%s" and "%c"
// take wide arguments, "%S" and "%C" narrow ones ("%ls"/"%hs" say it outright).
extern "C" {
using ExplicitDefineLogNameFn = void (*)(const wchar_t* name);
using ExplicitDefineLogModeFn = void (*)(int mode);
using ExplicitDefineLogLevelFn = void (*)(int level);
using ExplicitDefineProductNameForLogPathFn = void (*)(const wchar_t* productName);
using OnAboutToQuitFn = void (*)();
using GetVmoLogSavePathFn = int (*)(wchar_t* buffer, int bufferChars);
using CanWriteFn = bool (*)(int level);
using WriteMsgFn = void (*)(int level, const wchar_t* tag, const wchar_t* text);
using WriteMsgFmtFn = void (*)(int level, const char* file, int line, const char* function,
                               const wchar_t* tag, const char* format, va_list args);
using WriteMsgFmtWFn = void (*)(int level, const char* file, int line, const char* function,
                                const wchar_t* tag, const wchar_t* format, va_list args);
}
