/*
 * Reaches the common handler through the exported getter and checks what it hands to a host:
 * texts, icons, pixmaps, display styles and resource paths. The main fixture builds a temporary
 * resource pack, calls InitModule and fetches the handler, in that order, so the manager knows the
 * pack folder before a test asks for anything. Several tests then compare the handler's answer
 * with what AmbrelMgr itself holds, or read the captured log to see what happened inside. A second
 * fixture leaves out both the pack and InitModule to show the answer when no folder is known.
 */
#include "ambrel/ambrelexports.h"
#include "ambrel/ikcommonhander.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/vipmodeconfig.h"
#include "core/ambrelmgr.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"
#include "support/temprespack.h"

#include <QFile>
#include <QImage>

using namespace testsupport;

namespace {

// The common handler as the host reaches it: through the exported getter.
class CommonHandler : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        ASSERT_TRUE(pack.isValid());
        // The manager has an empty pack path until InitModule runs, so this must come before the
        // tests ask for resources.
        InitModule(QStringLiteral("/module"));
        Ambrel::IKHandlerGetter* getter = createHandlerGetter();
        ASSERT_NE(getter, nullptr);
        common = getter->getCommonHandler();
        ASSERT_NE(common, nullptr);
        // Starting up may log lines of its own. Dropping them here lets a test claim that the log
        // is empty after its call.
        clearCapturedLog();
    }

    TempResPack pack;
    // Borrowed from the getter; the fixture does not delete it.
    Ambrel::IKCommonHander* common = nullptr;
};

TEST_F(CommonHandler, ServesTextsIconsAndPixmapsOfTheResourcePack)
{
    EXPECT_EQ(common->getText(QStringLiteral("privilege_svip_name")),
              QStringLiteral("\u8d85\u7ea7\u4f1a\u5458"));
    EXPECT_FALSE(common->getIcon(QStringLiteral("privilege_cloud"), nullptr).isNull());
    // QPixmap has no equality operator, so the pixels are compared as QImage.
    EXPECT_EQ(common->getPixmap(QStringLiteral("vip_card_bg")).toImage(),
              QPixmap(QStringLiteral(":/images/vip_card_bg.png")).toImage());
}

TEST_F(CommonHandler, DisplayStyleIsCopiedIntoTheHostsRecord)
{
    VipModeConfig out;
    common->getVipModeConfig(QStringLiteral("svip"), &out);
    const VipModeConfig* stored = AmbrelMgr::instance()->getVipModeConfig(QStringLiteral("svip"));
    EXPECT_NE(&out, stored);
    EXPECT_TRUE(out.valid);
    EXPECT_EQ(out.showIcon, stored->showIcon);
    EXPECT_EQ(out.vipMode, QStringLiteral("svip"));
    EXPECT_EQ(out.name, stored->name);
    EXPECT_EQ(out.tooltip, stored->tooltip);
    EXPECT_EQ(out.color, stored->color);
    EXPECT_EQ(out.bgColor, stored->bgColor);
    // Copies of a QIcon share one cache key, so equal keys show that the stored icon was copied
    // and not loaded a second time.
    EXPECT_EQ(out.icon.cacheKey(), stored->icon.cacheKey());
    EXPECT_EQ(out.arrowIcon.cacheKey(), stored->arrowIcon.cacheKey());
    EXPECT_FALSE(out.icon.isNull());

    // The host's record is its own: changing it leaves the table alone.
    out.name = QStringLiteral("changed");
    EXPECT_NE(AmbrelMgr::instance()->getVipModeConfig(QStringLiteral("svip"))->name, out.name);
}

TEST_F(CommonHandler, NullRecordDoesNotMakeTheDisplayStyleManager)
{
    // The missing log line is the evidence here: the manager of display styles logs when it parses
    // its table. The second call, with a real record, proves that the line does appear once the
    // manager is made.
    common->getVipModeConfig(QStringLiteral("vip"), nullptr);
    EXPECT_FALSE(logContains(QStringLiteral("KVipModeConfigMgr")));
    VipModeConfig out;
    common->getVipModeConfig(QStringLiteral("vip"), &out);
    EXPECT_TRUE(
        logContains(QStringLiteral("[KVipModeConfigMgr::parseConfig] Parse vipmode config finished.")));
}

TEST_F(CommonHandler, IconPathPointsIntoThePackWithoutCheckingTheFile)
{
    const QString path = common->getResourcePath(QStringLiteral("vip_crown.svg"), 0);
    EXPECT_EQ(path, pack.path() + QStringLiteral("/resource/icons/vip_crown.svg"));
    EXPECT_TRUE(QFile::exists(path));
    // The pack's icon folder and the name are joined even for a file that is not there, and no
    // warning is logged, so a caller has to check existence itself.
    EXPECT_EQ(common->getResourcePath(QStringLiteral("absent.svg"), 0),
              pack.path() + QStringLiteral("/resource/icons/absent.svg"));
    EXPECT_TRUE(capturedLog().isEmpty());
}

TEST_F(CommonHandler, OtherResourceTypesAreRefused)
{
    EXPECT_TRUE(common->getResourcePath(QStringLiteral("vip_crown.svg"), 1).isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[AmbrelMgr::getResourcePath] Unsupported resource type! type: 1"),
                           QStringLiteral("warning")));
    // A negative type takes the same way out as 1: an empty path and a warning that carries the
    // number as given.
    EXPECT_TRUE(common->getResourcePath(QStringLiteral("vip_crown.svg"), -3).isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[AmbrelMgr::getResourcePath] Unsupported resource type! type: -3"),
                           QStringLiteral("warning")));
}

class CommonHandlerWithoutPack : public AmbrelTest
{
};

TEST_F(CommonHandlerWithoutPack, ResourcePathIsEmptyWithAWarning)
{
    Ambrel::IKCommonHander* common = createHandlerGetter()->getCommonHandler();
    clearCapturedLog();
    EXPECT_TRUE(common->getResourcePath(QStringLiteral("vip_crown.svg"), 0).isEmpty());
    // Comparing the whole list shows that this warning is the only line logged by the call.
    EXPECT_EQ(capturedLogTexts(),
              QStringList({QStringLiteral("[AmbrelMgr::getResourcePath] Res pack path is empty!")}));
}

} // namespace
