#pragma once

#include <string>

// Rewrites a wide printf format written for the Windows C runtime into the
// C library's meaning: there "%s"/"%c" in a wide format take wide arguments,
// "%S"/"%C" narrow ones, and "%I64d" is a 64-bit integer.
std::wstring msvcToPosixWideFormat(const wchar_t* format);
