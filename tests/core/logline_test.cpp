#include "core/logline.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QFile>

using namespace testsupport;

namespace {

struct LogLineCase
{
    const char* name;
    // Plain char text is taken as Latin-1, so the single byte E9 in one of the cases becomes é.
    const char* message;
    std::vector<std::pair<const char*, QString>> pairs;
    QString expected;
};

class LogLineFormat : public AmbrelTest, public ::testing::WithParamInterface<LogLineCase>
{
};

TEST_P(LogLineFormat, TextIsBracketedNameMessageAndPairs)
{
    const LogLineCase& c = GetParam();
    {
        // The inner block ends the line's life and so writes it; the check below would find
        // nothing while the object still existed.
        LogLine line(KxLoggerLite::Info(), L"ambrel", "AmbrelMgr::init", c.message);
        for (const auto& pair : c.pairs)
            line.addPair(pair.first, pair.second);
    }
    EXPECT_TRUE(logHasLine(c.expected, QStringLiteral("info"), QStringLiteral("ambrel")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineFormat,
    ::testing::Values(
        LogLineCase{
            "NoPairs", "ui resource path.", {}, QStringLiteral("[AmbrelMgr::init] ui resource path.")},
        LogLineCase{"OnePair",
                    "ui resource path.",
                    {{"resPath", QStringLiteral("/opt/pack")}},
                    QStringLiteral("[AmbrelMgr::init] ui resource path. resPath: /opt/pack")},
        LogLineCase{"TwoPairs",
                    "msg",
                    {{"k1", QStringLiteral("v1")}, {"k2", QStringLiteral("v2")}},
                    QStringLiteral("[AmbrelMgr::init] msg k1: v1, k2: v2")},
        LogLineCase{"EmptyMessageOnePair",
                    "",
                    {{"k", QStringLiteral("v")}},
                    QStringLiteral("[AmbrelMgr::init]  k: v")},
        LogLineCase{"EmptyValue", "m", {{"k", QString()}}, QStringLiteral("[AmbrelMgr::init] m k: ")},
        LogLineCase{"Latin1Message", "caf\xE9", {}, QStringLiteral("[AmbrelMgr::init] caf\u00e9")},
        LogLineCase{"LineBreaksInMessage", "a\r\nb\tc", {}, QStringLiteral("[AmbrelMgr::init] a\\r\\nb\\tc")},
        LogLineCase{"LineBreakInPairValue",
                    "m",
                    {{"code", QStringLiteral("c1\n2026-01-01 [error] [ambrel] forged")}},
                    QStringLiteral("[AmbrelMgr::init] m code: c1\\n2026-01-01 [error] [ambrel] forged")},
        LogLineCase{"OtherControlCharacters",
                    "m",
                    {{"k", QStringLiteral("\x1b[2J\x7f\x85") + QChar(0x2028) + QChar(0x0)}},
                    QStringLiteral("[AmbrelMgr::init] m k: \\x1b[2J\\x7f\\x85\\u2028\\x00")}),
    [](const ::testing::TestParamInfo<LogLineCase>& info) { return std::string(info.param.name); });

// What a page or a server sends is cut in the line, with its whole length.
struct CutCase
{
    const char* name;
    QString message;
    QString value;
    QString expected; // after "[K::f] "
};

class LogLineCut : public AmbrelTest, public ::testing::WithParamInterface<CutCase>
{
};

TEST_P(LogLineCut, LongMessagesAndValuesAreCutAndMarked)
{
    const CutCase& c = GetParam();
    LogLine(KxLoggerLite::Info(), L"ambrel", "K::f", c.message).addPair("v", c.value);
    EXPECT_TRUE(logHasLine(QStringLiteral("[K::f] ") + c.expected, QStringLiteral("info")));
}

const QString kLongestValue(LogLine::LongestValue, QLatin1Char('v'));
const QString kLongestMessage(LogLine::LongestMessage, QLatin1Char('m'));
const QString kPair = QStringLiteral("\U0001F600");

INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineCut,
    ::testing::Values(
        CutCase{"ValueAtTheLimitIsWhole", QStringLiteral("m"), kLongestValue,
                QStringLiteral("m v: ") + kLongestValue},
        CutCase{"ValueOverTheLimit", QStringLiteral("m"), kLongestValue + QStringLiteral("xyz"),
                QStringLiteral("m v: ") + kLongestValue + QStringLiteral("\u2026 (2051 characters, cut)")},
        CutCase{"SurrogatePairIsNotSplit", QStringLiteral("m"), kLongestValue.chopped(1) + kPair,
                QStringLiteral("m v: ") + kLongestValue.chopped(1) +
                    QStringLiteral("\u2026 (2049 characters, cut)")},
        CutCase{"MessageOverTheLimit", kLongestMessage + QStringLiteral("m"), QStringLiteral("x"),
                kLongestMessage + QStringLiteral("\u2026 (8193 characters, cut) v: x")},
        CutCase{"MessageAtTheLimitIsWhole", kLongestMessage, QString(),
                kLongestMessage + QStringLiteral(" v: ")}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

class LogLineSink : public AmbrelTest
{
};

TEST_F(LogLineSink, QStringMessageKeepsWideCharacters)
{
    // The temporary lives to the end of the whole statement, so the pair is added before the line
    // is written.
    LogLine(KxLoggerLite::Warning(), L"fendral", "K::f", QStringLiteral("\u4e2d\u6587 %1").arg(3))
        .addPair("key", QStringLiteral("\u503c"));
    EXPECT_TRUE(logHasLine(QStringLiteral("[K::f] \u4e2d\u6587 3 key: \u503c"), QStringLiteral("warning"),
                           QStringLiteral("fendral")));
}

TEST_F(LogLineSink, LevelsAndTagsReachTheLoggerUnchanged)
{
    AMBREL_LOG(Info, "a");
    AMBREL_LOG(Warning, "b");
    FENDRAL_LOG(Error, "c");
    const auto lines = capturedLog();
    // Fatal on purpose, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].level, QStringLiteral("info"));
    EXPECT_EQ(lines[1].level, QStringLiteral("warning"));
    EXPECT_EQ(lines[2].level, QStringLiteral("error"));
    EXPECT_EQ(lines[0].tag, QStringLiteral("ambrel"));
    EXPECT_EQ(lines[2].tag, QStringLiteral("fendral"));
}

TEST_F(LogLineSink, LineIsWrittenToTheLogFileUnderHome)
{
    AMBREL_LOG(Info, "to the file").addPair("n", QString::number(7));
    QFile file(KxLoggerLite::logFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The macro supplies the function name, here the TestBody of the class that the test framework
    // names after suite and test. Renaming this test means changing this text too.
    EXPECT_TRUE(
        file.readAll().contains("[info] [ambrel] [LogLineSink_LineIsWrittenToTheLogFileUnderHome_Test::"
                                "TestBody] to the file n: 7"));
    EXPECT_TRUE(file.fileName().startsWith(homePath()));
}

TEST_F(LogLineSink, ServerTextWithLineBreaksStaysOneLineOfTheFile)
{
    // Stands for text from a server that imitates a log entry after its line break. The same kind
    // of break goes in through a pair value as well, so both ways into the line are covered.
    const QString msg = QStringLiteral("ok\r\n2026-01-01T00:00:00.000 [error] [ambrel] [X::y] forged");
    AMBREL_LOG(Info, QStringLiteral("mesg %1").arg(msg)).addPair("code", QStringLiteral("a\nb"));
    QFile file(KxLoggerLite::logFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // A break written as it came would make the imitation start a line of its own, which this
    // split would bring to light.
    for (const QByteArray& line : content.split('\n'))
        EXPECT_FALSE(line.startsWith("2026-01-01")) << "forged line: " << line.toStdString();
    // The line break at the end of the expected text shows that the entry closes right after the
    // escaped pair value.
    EXPECT_TRUE(
        content.contains("mesg ok\\r\\n2026-01-01T00:00:00.000 [error] [ambrel] [X::y] forged code: a\\nb\n"))
        << content.toStdString();
    EXPECT_FALSE(content.contains('\r'));
}

} // namespace
