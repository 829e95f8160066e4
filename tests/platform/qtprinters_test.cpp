// Failing comparisons of Qt texts print text: this source includes no printer itself.

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

namespace {

TEST(QtPrinters, TextsPrintQuotedWithControlsEscaped)
{
    // Newline and tab have short escapes, while the control character 1 is written in hex. Quotes
    // are escaped and the umlauts stay readable.
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Grüße \"x\"\n\t\x01")),
              std::string("\"Grüße \\\"x\\\"\\n\\t\\x01\""));
    EXPECT_EQ(::testing::PrintToString(QByteArray("a\\b")), std::string("\"a\\\\b\""));
    // Printed without quotes, so a null string cannot be mistaken for one that contains these
    // words.
    EXPECT_EQ(::testing::PrintToString(QString()), std::string("null QString"));
}

TEST(QtPrinters, ListsAndMapsOfTextsPrintTheirTexts)
{
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
              std::string("{ \"a\", \"b\" }"));
    const QMap<QString, QString> map{{QStringLiteral("k"), QStringLiteral("v")}};
    EXPECT_EQ(::testing::PrintToString(map.keys()), std::string("{ \"k\" }"));
}

} // namespace
