/*
 * Checks the rewriting of Windows wide format strings into their POSIX form, one table row per
 * test, plus the null format.
 */
#include "msvcwideformat.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct FormatCase
{
    const wchar_t* windows;
    const wchar_t* posix;
};

// GoogleTest finds this by argument type and shows the format text in its reports instead of the
// struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << QString::fromWCharArray(c.windows).toStdString();
}

class MsvcWideFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(MsvcWideFormat, RewritesStringAndCharConversions)
{
    EXPECT_EQ(QString::fromStdWString(msvcToPosixWideFormat(GetParam().windows)),
              QString::fromWCharArray(GetParam().posix));
}

// In wide formats Windows reads %s as wide and %S as narrow, so both change. Flags and widths must
// survive, and %% must not start a conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsvcWideFormat,
    ::testing::Values(FormatCase{L"plain", L"plain"}, FormatCase{L"%s and %c", L"%ls and %lc"},
                      FormatCase{L"%S and %C", L"%s and %c"}, FormatCase{L"%ls %hs %ws", L"%ls %s %ls"},
                      FormatCase{L"%-10s|%5.2f", L"%-10ls|%5.2f"},
                      FormatCase{L"%d %lld %I64d %u", L"%d %lld %lld %u"},
                      FormatCase{L"100%% %s", L"100%% %ls"}, FormatCase{L"trailing %", L"trailing %"},
                      FormatCase{L"%hd %ld", L"%hd %ld"}));

TEST(MsvcWideFormatNull, NullFormatIsEmpty)
{
    EXPECT_TRUE(msvcToPosixWideFormat(nullptr).empty());
}

} // namespace
