#include "core/ambrelmgr.h"

#include "support/ambreltest.h"
#include "support/temprespack.h"

#include "testing/skintesting.h"
#include "vmolite/widgets/kskin.h"

#include <QImage>
#include <QPixmap>

using namespace testsupport;

namespace {

// How the host shows its skin when a pixmap is asked for.
struct SkinState
{
    bool drawHelperDark;
    const char* skinName;
};

struct PixmapCase
{
    // Also becomes the test's name, so it has to be unique in the table and a valid GoogleTest
    // name.
    const char* label;
    SkinState skin;
    const char* name;
    const char* expectedFile; // null: a null pixmap
};

void PrintTo(const PixmapCase& c, std::ostream* os)
{
    *os << c.label;
}

const SkinState kLight = {false, "default"};
const SkinState kDarkByDrawHelper = {true, "default"};
const SkinState kDarkBySuffix = {false, "classic_dark"};
// The mark is followed by _2 here and still means dark, whereas a plain "dark" has to end the
// name.
const SkinState kDarkByMark = {false, "blue_darkmode_2"};
const SkinState kUpperCaseSuffix = {false, "classic_DARK"};
const SkinState kDarkNotAtTheEnd = {false, "dark_classic"};

class PrivilegePixmaps : public AmbrelTest, public ::testing::WithParamInterface<PixmapCase>
{
protected:
    TempResPack pack;
};

TEST_P(PrivilegePixmaps, ComeFromTheVariantOfTheSkin)
{
    const PixmapCase& c = GetParam();
    // Comes first because the skin whose name is set below exists only after init.
    AmbrelMgr::instance()->init(QString());
    platform::testing::setDarkSkin(c.skin.drawHelperDark);
    AmbrelMgr::instance()->skin()->setSkinName(QLatin1String(c.skin.skinName));

    const QPixmap pixmap = AmbrelMgr::instance()->getPixmap(QLatin1String(c.name));
    if (!c.expectedFile) {
        EXPECT_TRUE(pixmap.isNull());
        return;
    }
    ASSERT_FALSE(pixmap.isNull());
    const QImage expected = QPixmap(QLatin1String(c.expectedFile)).toImage();
    // A mistyped path in the table stops here and does not show up as a wrong pixmap.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(pixmap.toImage(), expected);
}

// Two rows share classic_dark: vip_card_bg has a dark file and comes from :ambrel/images, while
// company_card_bg has none and comes from :/images.
INSTANTIATE_TEST_SUITE_P(
    Skins, PrivilegePixmaps,
    ::testing::Values(
        PixmapCase{"LightPng", kLight, "vip_card_bg", ":/images/vip_card_bg.png"},
        PixmapCase{"DarkByDrawHelper", kDarkByDrawHelper, "vip_card_bg", ":ambrel/images/vip_card_bg.png"},
        PixmapCase{"DarkBySkinNameSuffix", kDarkBySuffix, "vip_card_bg", ":ambrel/images/vip_card_bg.png"},
        PixmapCase{"DarkBySkinNameMark", kDarkByMark, "vip_card_bg", ":ambrel/images/vip_card_bg.png"},
        PixmapCase{"SuffixIsCaseSensitive", kUpperCaseSuffix, "vip_card_bg", ":/images/vip_card_bg.png"},
        PixmapCase{"DarkOnlyAtTheEnd", kDarkNotAtTheEnd, "vip_card_bg", ":/images/vip_card_bg.png"},
        PixmapCase{"DarkWithOnlyTheNormalPng", kDarkBySuffix, "company_card_bg",
                   ":/images/company_card_bg.png"},
        PixmapCase{"LightSvg", kLight, "privilege_banner", ":/images/privilege_banner.svg"},
        PixmapCase{"DarkSvg", kDarkByDrawHelper, "privilege_banner", ":ambrel/images/privilege_banner.svg"},
        PixmapCase{"NameWithExtension", kLight, "vip_card_bg.png", ":/images/vip_card_bg.png"},
        PixmapCase{"DarkNameWithExtension", kDarkByDrawHelper, "vip_card_bg.png",
                   ":ambrel/images/vip_card_bg.png"},
        PixmapCase{"EmptyName", kDarkByDrawHelper, "", nullptr},
        PixmapCase{"UnknownName", kLight, "no_such_image", nullptr},
        PixmapCase{"OnlyDarkVariantOnALightSkin", kLight, "ambrel-mark", nullptr}),
    [](const ::testing::TestParamInfo<PixmapCase>& info) { return std::string(info.param.label); });

class PrivilegePixmapsFollowTheSkin : public AmbrelTest
{
protected:
    TempResPack pack;
};

TEST_F(PrivilegePixmapsFollowTheSkin, NextCallAfterASkinChange)
{
    AmbrelMgr::instance()->init(QString());
    const QImage light = AmbrelMgr::instance()->getPixmap(QStringLiteral("vip_card_bg")).toImage();
    AmbrelMgr::instance()->skin()->setSkinName(QStringLiteral("classic_dark"));
    const QImage dark = AmbrelMgr::instance()->getPixmap(QStringLiteral("vip_card_bg")).toImage();
    EXPECT_NE(light, dark);
    // Going back must restore the first picture, so the choice depends on the current skin and not
    // on earlier calls.
    AmbrelMgr::instance()->skin()->setSkinName(QStringLiteral("default"));
    EXPECT_EQ(AmbrelMgr::instance()->getPixmap(QStringLiteral("vip_card_bg")).toImage(), light);
}

} // namespace
