/*
 * Checks how the table of VIP mode styles is read from JSON in a resource pack, and what a lookup
 * gives back when the mode is unknown or the table can't be used. Tests that need a pack go
 * through init(), which may replace the table, starts the shared manager and then empties the
 * captured log. The table is parsed on the first lookup, not at start-up, so the log checked
 * afterwards holds what that lookup wrote. Lookups go through the shared manager or through a
 * KVipModeConfigMgr built on it.
 */
#include "ambrel/vipmodeconfig.h"
#include "core/ambrelmgr.h"
#include "core/resources/kvipmodeconfigmgr.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"
#include "support/temprespack.h"

using namespace testsupport;

namespace {

const char kConfigFile[] = "cfgs/vipmodeconfig.json";
const QString kFinished =
    QStringLiteral("[KVipModeConfigMgr::parseConfig] Parse vipmode config finished. vipmode: ");

class VipModeConfigs : public AmbrelTest
{
protected:
    // A null content leaves the pack's table as it is, while "" is not null and writes an empty
    // file. The table has to be written before the manager starts and before the first lookup
    // parses it.
    void init(const char* content = nullptr)
    {
        ASSERT_TRUE(pack.isValid());
        if (content) {
            ASSERT_TRUE(pack.write(QLatin1String(kConfigFile), content));
        }
        AmbrelMgr::instance()->init(QString());
        // Start-up may log too. Without this, the exact log comparison in
        // GiveDefaultsAndOneWarning would depend on those messages.
        clearCapturedLog();
    }

    // Built with the fixture, so it exists even in a test that never calls init().
    TempResPack pack;
};

TEST_F(VipModeConfigs, ShippedStylesAreReadWithTheirIcons)
{
    init();
    const VipModeConfig* vip = AmbrelMgr::instance()->getVipModeConfig(QStringLiteral("vip"));
    ASSERT_NE(vip, nullptr);
    EXPECT_TRUE(vip->valid);
    EXPECT_TRUE(vip->showIcon);
    EXPECT_EQ(vip->vipMode, QStringLiteral("vip"));
    EXPECT_EQ(vip->name, QStringLiteral("\u4f1a\u5458"));
    EXPECT_FALSE(vip->tooltip.isEmpty());
    EXPECT_EQ(vip->color, QColor(QStringLiteral("#8a5a00")));
    EXPECT_EQ(vip->bgColor, QColor(QStringLiteral("#fff4d6")));
    EXPECT_FALSE(vip->icon.isNull());
    EXPECT_FALSE(vip->arrowIcon.isNull());

    const VipModeConfig* free = AmbrelMgr::instance()->getVipModeConfig(QStringLiteral("free"));
    EXPECT_TRUE(free->valid);
    EXPECT_FALSE(free->showIcon);
    EXPECT_TRUE(free->icon.isNull());
    EXPECT_FALSE(free->arrowIcon.isNull());

    EXPECT_TRUE(logHasLine(kFinished + QStringLiteral("free,vip,svip,company"), QStringLiteral("info")));
    EXPECT_FALSE(logContains(QStringLiteral("Load icon resource failed!")));
}

TEST_F(VipModeConfigs, EntriesAreReadAsTheTableSays)
{
    // The first five elements have no usable mode: two are not objects, one is an empty object,
    // one lacks vipMode and one has it empty. They are skipped without stopping the read. Mode "b"
    // comes twice to show which entry wins.
    init(R"([
        "text", 3, {}, {"name": "no mode"}, {"vipMode": "", "name": "empty mode"},
        {"vipMode": "a", "name": "A", "tooltip": "tip", "color": "red", "bgColor": "#102030",
         "icon": "vip_crown", "arrowIcon": "arrow_right"},
        {"vipMode": "b", "name": "first"},
        {"vipMode": "b", "name": "second", "color": "no-such-colour", "showIcon": true, "icon": "svip_crown",
         "arrowIcon": "arrow_right"}
    ])");
    KVipModeConfigMgr configs(AmbrelMgr::instance());

    const VipModeConfig& a = configs.config(QStringLiteral("a"));
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.name, QStringLiteral("A"));
    EXPECT_EQ(a.tooltip, QStringLiteral("tip"));
    EXPECT_EQ(a.color, QColor(Qt::red));
    EXPECT_EQ(a.bgColor, QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(a.showIcon) << "a missing showIcon reads as false";
    EXPECT_TRUE(a.icon.isNull()) << "the icon is only loaded when shown";
    EXPECT_FALSE(a.arrowIcon.isNull());

    const VipModeConfig& b = configs.config(QStringLiteral("b"));
    // For a repeated mode the later entry replaces the earlier one.
    EXPECT_EQ(b.name, QStringLiteral("second"));
    // An unknown colour name and an absent bgColor both end as an invalid QColor.
    EXPECT_FALSE(b.color.isValid());
    EXPECT_FALSE(b.bgColor.isValid());
    EXPECT_TRUE(b.showIcon);
    EXPECT_FALSE(b.icon.isNull());

    // The line names each stored mode once, so "b" is not repeated and the skipped elements leave
    // no trace.
    EXPECT_TRUE(logHasLine(kFinished + QStringLiteral("a,b"), QStringLiteral("info")));
    // The first "b" has no arrow icon: the icon manager says so.
    EXPECT_TRUE(logHasLine(QStringLiteral("[KPrivilegeIconMgr::getIcon] Load icon resource failed! name: "),
                           QStringLiteral("warning")));
}

TEST_F(VipModeConfigs, UnknownModeGetsADefaultEntryThatStaysInTheTable)
{
    init();
    KVipModeConfigMgr configs(AmbrelMgr::instance());
    // config() returns a reference into the table, so the change to name below is made to the
    // stored entry itself.
    VipModeConfig& unknown = configs.config(QStringLiteral("platinum"));
    EXPECT_FALSE(unknown.valid);
    // The default entry shows its icon, unlike an entry read from the file without showIcon, which
    // reads as false.
    EXPECT_TRUE(unknown.showIcon);
    EXPECT_EQ(unknown.vipMode, QStringLiteral("platinum"));
    EXPECT_TRUE(unknown.name.isEmpty());
    EXPECT_TRUE(unknown.tooltip.isEmpty());
    EXPECT_FALSE(unknown.color.isValid());
    EXPECT_FALSE(unknown.bgColor.isValid());
    EXPECT_TRUE(unknown.icon.isNull());
    EXPECT_TRUE(unknown.arrowIcon.isNull());

    unknown.name = QStringLiteral("kept");
    // More modes may not move the stored entries.
    for (int i = 0; i < 200; ++i)
        configs.config(QStringLiteral("mode-%1").arg(i));
    // Compares addresses, not contents: a caller may keep the reference while 200 other modes are
    // added, which would break if the container moved its elements as it grew.
    EXPECT_EQ(&configs.config(QStringLiteral("platinum")), &unknown);
    EXPECT_EQ(configs.config(QStringLiteral("platinum")).name, QStringLiteral("kept"));
}

TEST_F(VipModeConfigs, WithoutPackFolderEveryModeIsADefault)
{
    // init() is not called, so the manager has no pack path although the pack member exists. The
    // lookup still has to return an entry, since the checks below dereference it.
    const VipModeConfig* vip = AmbrelMgr::instance()->getVipModeConfig(QStringLiteral("vip"));
    EXPECT_TRUE(logHasLine(QStringLiteral("[KVipModeConfigMgr::parseConfig] Res pack path is empty!"),
                           QStringLiteral("warning")));
    EXPECT_FALSE(vip->valid);
    EXPECT_EQ(vip->vipMode, QStringLiteral("vip"));
}

struct BrokenConfigCase
{
    const char* name;
    const char* content; // null: no file
    const char* warning; // after the function name; "%1" is the file's path
};

void PrintTo(const BrokenConfigCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenVipModeConfigs : public VipModeConfigs, public ::testing::WithParamInterface<BrokenConfigCase>
{
};

TEST_P(BrokenVipModeConfigs, GiveDefaultsAndOneWarning)
{
    const BrokenConfigCase& c = GetParam();
    if (!c.content) {
        // Removed before init(), which then gets null and writes nothing, so the first lookup
        // finds no file.
        ASSERT_TRUE(pack.remove(QLatin1String(kConfigFile)));
    }
    init(c.content);
    const VipModeConfig* vip = AmbrelMgr::instance()->getVipModeConfig(QStringLiteral("vip"));
    QString expected = QStringLiteral("[KVipModeConfigMgr::parseConfig] ") + QString::fromUtf8(c.warning);
    // replace() leaves texts without "%1" unchanged, whereas QString::arg() prints a warning of
    // its own when there is no place marker.
    expected.replace(QLatin1String("%1"), pack.filePath(QLatin1String(kConfigFile)));
    // Compares the whole log, so a second message fails the test even if the expected one is
    // there.
    EXPECT_EQ(capturedLogTexts(), QStringList({expected}));
    EXPECT_TRUE(logHasLine(expected, QStringLiteral("warning")));
    EXPECT_FALSE(vip->valid);
    EXPECT_TRUE(vip->showIcon);
}

// The cases fail at three stages: opening the file, parsing it, and getting an array from it. An
// empty array is refused with the same message as a root of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenVipModeConfigs,
    ::testing::Values(
        BrokenConfigCase{"Missing", nullptr, "Open vipmode config file failed! filePath: %1"},
        BrokenConfigCase{"Empty", "", "Parse vipmode config file failed! error: 5"},
        BrokenConfigCase{"NotJson", "vipMode=vip", "Parse vipmode config file failed! error: 5"},
        BrokenConfigCase{"RootObject", R"({"vipMode": "vip"})", "Get vipmode configs array failed!"},
        BrokenConfigCase{"EmptyArray", "[]", "Get vipmode configs array failed!"}),
    [](const ::testing::TestParamInfo<BrokenConfigCase>& info) { return std::string(info.param.name); });

} // namespace
