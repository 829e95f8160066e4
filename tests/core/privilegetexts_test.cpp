/*
 * Checks how privilege texts get from the pack's JSON file to a lookup by id. The text manager
 * reads the zh_CN file once, while it is being constructed, and answers lookups from what it kept.
 * An unknown id or a broken file gives an empty string and a warning. Tests therefore write or
 * remove the file before the manager first exists. Some ask through AmbrelMgr, others build a
 * KPrivilegeTextMgr of their own to see its log lines in isolation.
 */
#include "core/ambrelmgr.h"
#include "core/resources/kprivilegetextmgr.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"
#include "support/temprespack.h"

#include "testing/platformstate.h"

using namespace testsupport;

namespace {

const char kTextsFile[] = "mui/zh_CN/texts.json";

class PrivilegeTexts : public AmbrelTest
{
protected:
    TempResPack pack;
};

TEST_F(PrivilegeTexts, ShippedTextsAreServedById)
{
    AmbrelMgr::instance()->init(QString());
    EXPECT_EQ(AmbrelMgr::instance()->getText(QStringLiteral("privilege_vip_name")),
              QStringLiteral("\u4f1a\u5458"));
    EXPECT_FALSE(AmbrelMgr::instance()->getText(QStringLiteral("privilege_open_vip")).isEmpty());
    // The manager's warnings expected in the other tests carry its class name, so one search
    // covers parsing trouble and missing ids alike.
    EXPECT_FALSE(logContains(QStringLiteral("KPrivilegeTextMgr")));
}

TEST_F(PrivilegeTexts, TextsAreTheChineseOnesWhateverTheLanguage)
{
    platform::testing::setLanguage(QStringLiteral("en_US"));
    // Both language files define the same id, so the answer tells which of the two was read.
    ASSERT_TRUE(pack.write(QStringLiteral("mui/en_US/texts.json"), R"([{"id": "a", "text": "english"}])"));
    ASSERT_TRUE(pack.write(QLatin1String(kTextsFile), R"([{"id": "a", "text": "chinese"}])"));
    AmbrelMgr::instance()->init(QString());
    EXPECT_EQ(AmbrelMgr::instance()->getText(QStringLiteral("a")), QStringLiteral("chinese"));
}

TEST_F(PrivilegeTexts, EntriesWithoutIdAndOtherValuesAreSkippedAndTheLaterDuplicateWins)
{
    // Unusable entries come before and between usable ones, because a bad entry must not stop the
    // reading of those after it. For "dup" the second text replaces the first.
    ASSERT_TRUE(pack.write(QLatin1String(kTextsFile), R"([
        "not an object", 7, {}, {"text": "no id"}, {"id": "", "text": "empty id"},
        {"id": "dup", "text": "first"}, {"id": "dup", "text": "second"},
        {"id": "no-text"}, {"id": "ok", "text": "fine"}
    ])"));
    AmbrelMgr::instance()->init(QString());
    KPrivilegeTextMgr texts(AmbrelMgr::instance());
    EXPECT_EQ(texts.getText(QStringLiteral("dup")), QStringLiteral("second"));
    EXPECT_EQ(texts.getText(QStringLiteral("ok")), QStringLiteral("fine"));
    clearCapturedLog();
    EXPECT_TRUE(texts.getText(QStringLiteral("no-text")).isEmpty());
    EXPECT_FALSE(logContains(QStringLiteral("not found"))) << "an entry without text is still an entry";
    // The entry with the empty id was skipped, so looking up an empty id is a miss, and its
    // warning ends right after the "id: " prefix.
    EXPECT_TRUE(texts.getText(QString()).isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[KPrivilegeTextMgr::getText] Privilege text not found! id: "),
                           QStringLiteral("warning")));
}

TEST_F(PrivilegeTexts, UnknownIdIsLoggedOnEveryCall)
{
    AmbrelMgr::instance()->init(QString());
    clearCapturedLog();
    EXPECT_TRUE(AmbrelMgr::instance()->getText(QStringLiteral("nope")).isEmpty());
    EXPECT_TRUE(AmbrelMgr::instance()->getText(QStringLiteral("nope")).isEmpty());
    const QString line = QStringLiteral("[KPrivilegeTextMgr::getText] Privilege text not found! id: nope");
    // Two calls give two equal lines: a miss is neither remembered nor reported just once.
    EXPECT_EQ(capturedLogTexts().count(line), 2);
}

TEST_F(PrivilegeTexts, TheFileIsReadOnceByTheFirstUse)
{
    AmbrelMgr::instance()->init(QString());
    EXPECT_FALSE(AmbrelMgr::instance()->getText(QStringLiteral("privilege_vip_name")).isEmpty());
    // Overwritten after the first lookup, so a second read of the file would return "changed".
    ASSERT_TRUE(
        pack.write(QLatin1String(kTextsFile), R"([{"id": "privilege_vip_name", "text": "changed"}])"));
    EXPECT_NE(AmbrelMgr::instance()->getText(QStringLiteral("privilege_vip_name")),
              QStringLiteral("changed"));
}

TEST_F(PrivilegeTexts, WithoutPackFolderThereAreNoTexts)
{
    // The manager was never initialised: no pack folder.
    KPrivilegeTextMgr texts(AmbrelMgr::instance());
    // The warning is there before any lookup, which shows that parsing happens in the constructor.
    EXPECT_TRUE(logHasLine(QStringLiteral("[KPrivilegeTextMgr::parseTexts] Res pack path is empty!"),
                           QStringLiteral("warning")));
    EXPECT_TRUE(texts.getText(QStringLiteral("privilege_vip_name")).isEmpty());
}

// A broken texts file: the manager gives no texts and says why.
struct BrokenTextsCase
{
    const char* name;
    const char* content; // null: no file at all
    const char* warning; // after the function name; "%1" is the file's path
};

void PrintTo(const BrokenTextsCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenTexts : public PrivilegeTexts, public ::testing::WithParamInterface<BrokenTextsCase>
{
};

TEST_P(BrokenTexts, GiveNoTextsAndOneWarning)
{
    const BrokenTextsCase& c = GetParam();
    // Null removes the shipped file, while an empty string writes a file of zero bytes. The two
    // fail at different steps, opening and parsing.
    if (c.content)
        ASSERT_TRUE(pack.write(QLatin1String(kTextsFile), c.content));
    else
        ASSERT_TRUE(pack.remove(QLatin1String(kTextsFile)));
    AmbrelMgr::instance()->init(QString());
    // Drops whatever init logged, so the size check below counts only the lines of the constructor
    // that follows.
    clearCapturedLog();
    KPrivilegeTextMgr texts(AmbrelMgr::instance());
    QString expected = QStringLiteral("[KPrivilegeTextMgr::parseTexts] ") + QString::fromUtf8(c.warning);
    // Matters for the Missing row, whose warning names the full path. The other rows have no
    // placeholder and stay unchanged.
    expected.replace(QLatin1String("%1"), pack.filePath(QLatin1String(kTextsFile)));
    EXPECT_TRUE(logHasLine(expected, QStringLiteral("warning")));
    EXPECT_EQ(capturedLog().size(), 1);
    EXPECT_TRUE(texts.getText(QStringLiteral("a")).isEmpty());
}

// Empty and Truncated fail in the parser and log an error number. RootObject and EmptyArray are
// valid JSON yet share one warning, so an array without entries is treated like a root of the
// wrong type.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenTexts,
    ::testing::Values(BrokenTextsCase{"Missing", nullptr, "Open texts resource file failed! filePath: %1"},
                      BrokenTextsCase{"Empty", "", "Parse texts resource file failed! error: 5"},
                      BrokenTextsCase{"Truncated", R"([{"id": "a", "te)",
                                      "Parse texts resource file failed! error: 10"},
                      BrokenTextsCase{"RootObject", R"({"id": "a", "text": "b"})", "Get texts array failed!"},
                      BrokenTextsCase{"EmptyArray", "[]", "Get texts array failed!"}),
    [](const ::testing::TestParamInfo<BrokenTextsCase>& info) { return std::string(info.param.name); });

} // namespace
