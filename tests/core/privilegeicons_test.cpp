#include "core/ambrelmgr.h"
#include "core/resources/kprivilegeiconmgr.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"
#include "support/temprespack.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kresourceloader.h"
#include "vmolite/widgets/kskin.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QResource>
#include <QWidget>

using namespace testsupport;

namespace {

const QString kLoadFailed = QStringLiteral("[KPrivilegeIconMgr::getIcon] Load icon resource failed! name: ");

// The lightest opaque pixel of the icon drawn at 16 px.
int lightestPixel(const QIcon& icon)
{
    const QImage image = icon.pixmap(16, 16).toImage();
    // Starts below the lowest lightness, so an icon without an opaque pixel gives -1 while a
    // purely black one gives 0.
    int lightest = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Leaves out the background and faint edge pixels, whose colour says little about the
            // icon's own. Alpha 200 of 255 still counts as too faint.
            if (c.alpha() > 200)
                lightest = qMax(lightest, c.lightness());
        }
    return lightest;
}

class PrivilegeIcons : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        ASSERT_TRUE(pack.isValid());
        // Only the parent carries the property while the tests ask with the child, so the surface
        // has to be recognised through an ancestor.
        cleanPanel.setProperty(KDrawHelper::kCleanSurfaceProperty, true);
        cleanChild = new QWidget(&cleanPanel);
    }

    // Called by the tests and not by SetUp, so that a test can change the pack or build an icon
    // manager before the skin exists. Clearing the log last leaves only the lines that icon
    // requests cause.
    void init()
    {
        AmbrelMgr::instance()->init(QString());
        icons = new KPrivilegeIconMgr(AmbrelMgr::instance());
        clearCapturedLog();
    }

    TempResPack pack;
    QWidget cleanPanel;
    QWidget* cleanChild = nullptr;
    QWidget plainWidget;
    QPointer<KPrivilegeIconMgr> icons; // child of the module manager
};

TEST_F(PrivilegeIcons, NormalLoaderBelongsToTheSkinAndKnowsTheThreeSvgFolders)
{
    init();
    EXPECT_FALSE(icons->getIcon(QStringLiteral("vip_crown"), nullptr).isNull());
    KResourceLoader* loader = icons->normalLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->parent(), AmbrelMgr::instance()->skin());
    EXPECT_EQ(loader->boundSkinName(), QStringLiteral("default"));
    const QList<IKResourceLoader::IconFolder> expected = {
        {QStringLiteral(":/icons_svg/16x16"), QStringLiteral("svg")},
        {QStringLiteral(":/icons_svg/24x24"), QStringLiteral("svg")},
        {QStringLiteral(":/icons_svg/other"), QStringLiteral("svg")}};
    EXPECT_EQ(loader->iconFolders(), expected);
    EXPECT_EQ(KResourceLoader::iconThemeFolders(QStringLiteral("ambrel")),
              QStringList({QStringLiteral(":/icons_svg/16x16"), QStringLiteral(":/icons_svg/24x24"),
                           QStringLiteral(":/icons_svg/other")}));
    // A null widget counts as a normal surface, so the other loader is not even created.
    EXPECT_EQ(icons->cleanSurfaceLoader(), nullptr);
    EXPECT_TRUE(capturedLog().isEmpty());
}

TEST_F(PrivilegeIcons, ShippedIconsOfEveryFolderDraw)
{
    init();
    for (const char* name : {"vip_crown", "svip_crown", "company_badge", "free_user", "arrow_right",
                             "privilege_cloud", "privilege_pdf", "privilege_ai", "privilege_noads",
                             "privilege_template", "vip_badge_large", "svip_badge_large"}) {
        const QIcon icon = AmbrelMgr::instance()->getIcon(QLatin1String(name), nullptr);
        EXPECT_FALSE(icon.isNull()) << name;
        // Needs at least one opaque pixel that is not black, which catches an icon that loads but
        // draws nothing.
        EXPECT_GT(lightestPixel(icon), 0) << name;
    }
    EXPECT_TRUE(capturedLog().isEmpty());
}

TEST_F(PrivilegeIcons, WidgetOnACleanSurfaceGetsTheCleanSurfaceLoadersIcon)
{
    init();
    EXPECT_FALSE(icons->getIcon(QStringLiteral("vip_crown"), cleanChild).isNull());
    ASSERT_NE(icons->cleanSurfaceLoader(), nullptr);
    EXPECT_EQ(icons->normalLoader(), nullptr) << "a clean-surface hit needs no normal loader";
    EXPECT_EQ(icons->cleanSurfaceLoader()->parent(), AmbrelMgr::instance()->skin());

    // This widget has no marked ancestor, and only its request brings the normal loader into
    // being.
    EXPECT_FALSE(icons->getIcon(QStringLiteral("vip_crown"), &plainWidget).isNull());
    EXPECT_NE(icons->normalLoader(), nullptr);
    EXPECT_NE(icons->normalLoader(), icons->cleanSurfaceLoader());
}

TEST_F(PrivilegeIcons, CleanSurfaceIconKnownOnlyToTheNormalLoaderComesBackWithoutWarning)
{
    // Both loaders take stock while the compiled resources are not there yet.
    ASSERT_TRUE(pack.remove(QStringLiteral("mui/default/ambrel.data")));
    init();
    // The clean-surface loader misses and the normal one is asked as fallback, so this one failing
    // request creates both.
    EXPECT_TRUE(icons->getIcon(QStringLiteral("vip_crown"), cleanChild).isNull());
    ASSERT_NE(icons->cleanSurfaceLoader(), nullptr);
    ASSERT_NE(icons->normalLoader(), nullptr);

    // The resources arrive; a skin change sets up the normal loader again, never the other.
    ASSERT_TRUE(
        QResource::registerResource(QStringLiteral(AMBREL_TEST_RESPACK_DIR "/mui/default/ambrel.data")));
    // The name equals the one in use since init, yet setting it still triggers a setup: the normal
    // loader's count goes from 1 to 2.
    AmbrelMgr::instance()->skin()->setSkinName(QStringLiteral("default"));
    EXPECT_EQ(icons->cleanSurfaceLoader()->setupCount(), 1);
    EXPECT_EQ(icons->normalLoader()->setupCount(), 2);

    clearCapturedLog();
    // The clean-surface loader still works from its old stock and misses. The empty log shows that
    // this miss goes unreported when the fallback finds the icon.
    EXPECT_FALSE(icons->getIcon(QStringLiteral("vip_crown"), cleanChild).isNull());
    EXPECT_TRUE(capturedLog().isEmpty());
    // Resource registration is process-wide and would otherwise carry over into later tests.
    QResource::unregisterResource(QStringLiteral(AMBREL_TEST_RESPACK_DIR "/mui/default/ambrel.data"));
}

TEST_F(PrivilegeIcons, UnknownIconIsNullWithOneWarningOnEitherSurface)
{
    init();
    EXPECT_TRUE(icons->getIcon(QStringLiteral("no_such_icon"), nullptr).isNull());
    EXPECT_TRUE(logHasLine(kLoadFailed + QStringLiteral("no_such_icon"), QStringLiteral("warning")));
    clearCapturedLog();
    EXPECT_TRUE(icons->getIcon(QStringLiteral("other_missing"), cleanChild).isNull());
    // Compares the whole log: two loaders miss here, but only one warning is written.
    EXPECT_EQ(capturedLogTexts(), QStringList({kLoadFailed + QStringLiteral("other_missing")}));
}

TEST_F(PrivilegeIcons, SkinChangeGivesTheNormalLoaderTheNewSkinsIcons)
{
    init();
    const QIcon before = icons->getIcon(QStringLiteral("arrow_right"), nullptr);
    // Creates the clean-surface loader before the skin change, so that the last check can show its
    // path unaffected.
    icons->getIcon(QStringLiteral("arrow_right"), cleanChild);
    EXPECT_EQ(icons->normalLoader()->iconFile(QStringLiteral("arrow_right")),
              QStringLiteral(":/icons_svg/16x16/arrow_right.svg"));

    AmbrelMgr::instance()->skin()->setSkinName(QStringLiteral("classic_dark"));
    const QIcon after = icons->getIcon(QStringLiteral("arrow_right"), nullptr);
    EXPECT_EQ(icons->normalLoader()->iconFile(QStringLiteral("arrow_right")),
              QStringLiteral(":/icons_svg/16x16/classic_dark/arrow_right.svg"));
    // The margin of 60 lightness steps out of 255 keeps small drawing differences from passing as
    // a change of colour.
    EXPECT_GT(lightestPixel(after), lightestPixel(before) + 60) << "the dark skin's arrow is drawn light";
    // Icons the skin does not change stay as they were.
    EXPECT_EQ(icons->normalLoader()->iconFile(QStringLiteral("vip_crown")),
              QStringLiteral(":/icons_svg/16x16/vip_crown.svg"));
    // The clean-surface loader keeps what it found.
    EXPECT_EQ(icons->cleanSurfaceLoader()->iconFile(QStringLiteral("arrow_right")),
              QStringLiteral(":/icons_svg/16x16/arrow_right.svg"));
}

TEST_F(PrivilegeIcons, LoaderEndedByTheSkinIsMadeAgain)
{
    init();
    icons->getIcon(QStringLiteral("vip_crown"), nullptr);
    // Has the same effect as the skin deleting its child. The manager must see the pointer go null
    // and must not use the old address again.
    delete icons->normalLoader();
    EXPECT_EQ(icons->normalLoader(), nullptr);
    EXPECT_FALSE(icons->getIcon(QStringLiteral("vip_crown"), nullptr).isNull());
    ASSERT_NE(icons->normalLoader(), nullptr);
    EXPECT_EQ(icons->normalLoader()->parent(), AmbrelMgr::instance()->skin());
}

TEST_F(PrivilegeIcons, LoaderMadeBeforeStartUpIsMadeAgainForTheSkin)
{
    // Built directly, since the fixture's init() would create the skin first.
    auto* early = new KPrivilegeIconMgr(AmbrelMgr::instance());
    EXPECT_TRUE(early->getIcon(QStringLiteral("vip_crown"), nullptr).isNull());
    // Watches the first loader from outside: it goes null only if that object is really deleted
    // once a replacement is made.
    QPointer<KResourceLoader> unbound = early->normalLoader();
    ASSERT_FALSE(unbound.isNull());
    EXPECT_EQ(unbound->parent(), early) << "without a skin the manager owns its loader";

    AmbrelMgr::instance()->init(QString());
    EXPECT_FALSE(early->getIcon(QStringLiteral("vip_crown"), nullptr).isNull());
    EXPECT_TRUE(unbound.isNull());
    EXPECT_EQ(early->normalLoader()->parent(), AmbrelMgr::instance()->skin());
    // It follows skin changes from now on.
    AmbrelMgr::instance()->skin()->setSkinName(QStringLiteral("classic_dark"));
    EXPECT_EQ(early->normalLoader()->boundSkinName(), QStringLiteral("classic_dark"));
    // One setup when the loader was made for the skin and one for the change to classic_dark. The
    // discarded loader's setup does not count.
    EXPECT_EQ(early->normalLoader()->setupCount(), 2);
}

} // namespace
