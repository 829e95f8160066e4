/*
 * Walks the format once, copying plain text and rewriting the conversions that the two C libraries
 * read differently, so that L"%s %S %I64d" becomes L"%ls %s %lld".
 */
#include "msvcwideformat.h"

#include <cwchar>
#include <cwctype>

namespace {

bool isStringOrChar(wchar_t c)
{
    return c == L's' || c == L'c' || c == L'S' || c == L'C';
}

} // namespace

std::wstring msvcToPosixWideFormat(const wchar_t* format)
{
    std::wstring out;
    if (!format)
        return out;
    const size_t length = std::wcslen(format);
    out.reserve(length + 8);
    size_t i = 0;
    while (i < length) {
        const wchar_t c = format[i++];
        out += c;
        if (c != L'%')
            continue;
        // An escaped percent is copied as a pair, or its second half would be taken for the start
        // of a conversion.
        if (i < length && format[i] == L'%') {
            out += format[i++];
            continue;
        }
        while (i < length && std::wcschr(L"-+ #0123456789.*", format[i]))
            out += format[i++];
        if (i + 2 < length && format[i] == L'I' && format[i + 1] == L'6' && format[i + 2] == L'4') {
            out += L"ll";
            i += 3;
        }
        // A format that ends inside a conversion is kept as far as it goes.
        if (i >= length)
            break;
        const wchar_t modifier = format[i];
        if ((modifier == L'h' || modifier == L'l' || modifier == L'w') && i + 1 < length &&
            isStringOrChar(format[i + 1])) {
            // An explicit size prefix decides the width whatever the case of the letter: "%hS"
            // becomes "%s" and "%ws" becomes "%ls".
            const bool narrow = modifier == L'h';
            const wchar_t conversion = static_cast<wchar_t>(std::towlower(format[i + 1]));
            out += narrow ? std::wstring(1, conversion) : std::wstring(L"l") + conversion;
            i += 2;
            continue;
        }
        switch (modifier) {
        case L's':
            out += L"ls";
            ++i;
            break;
        case L'c':
            out += L"lc";
            ++i;
            break;
        case L'S':
            out += L's';
            ++i;
            break;
        case L'C':
            out += L'c';
            ++i;
            break;
        default:
            break; // other modifiers and conversions are copied by the main loop
        }
    }
    return out;
}
