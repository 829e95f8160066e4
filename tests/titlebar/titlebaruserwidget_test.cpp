#include "titlebar/ktitlebaruserwidget.h"
#include "titlebar/kuseravatarwidget.h"
#include "titlebar/kuserinfopanel.h"
#include "titlebar/kuserpanelutils.h"

#include "knorvanedevserver.h"

#include "core/ambrelmgr.h"
#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/norvaneroad.h"

#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"
#include "testing/hosttesting.h"
#include "testing/skintesting.h"
#include "vmolite/widgets/kliteboxshadow.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitestyle.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

namespace {

const QString kFunctionId = QStringLiteral("splitcolumns");
// Name of a dynamic property. It is a plain char array because QObject::property() takes a const
// char*.
const char kSpyName[] = "qtspyName";

// Collects the URLs that QDesktopServices would otherwise pass to the desktop. The handler is
// called by slot name through the meta-object, so the class needs Q_OBJECT, a slot called open
// that takes one QUrl, and the moc include at the end of this source.
class UrlSink : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

// Both the planted cache files and the card entries take their addresses from here. If the two
// were built differently, the cache path would no longer match and the widget would not find the
// picture. For skin light and key icon_hover the path part is light/icon_hover.png.
QString pictureUrl(const QString& skin, const QString& key)
{
    return QStringLiteral("https://pics.test/%1/%2.png").arg(skin, key);
}

// Passing fewer keys yields an incomplete set, which is how the badge tests build their partial
// cards.
QJsonObject skinPictures(const QStringList& keys, const QString& skin)
{
    QJsonObject pictures;
    for (const QString& key : keys)
        pictures.insert(key, pictureUrl(skin, key));
    return pictures;
}

// The order matters: position 0, 1 and 2 stand for normal, hover and click, and the same index
// picks the colour in pictureColor() and the icon mode in the tests.
const QStringList kBadgeKeys{QStringLiteral("icon_normal"), QStringLiteral("icon_hover"),
                             QStringLiteral("icon_click")};
const QStringList kButtonKeys{QStringLiteral("frame_button_normal"), QStringLiteral("frame_button_hover"),
                              QStringLiteral("frame_button_click")};

// Builds a complete card for both skins; the arguments vary only what the click and link tests
// need. The card sits under mian_card while mk_key stands beside it, not inside, so a test that
// edits the card has to take it out and put it back. The spelling of the keys is part of the data
// and has to stay the same here and in the lookups.
QJsonObject cardConfig(const QString& badgeMode = QStringLiteral("goto_h5"),
                       const QString& buttonUrl = QStringLiteral("https://vip.test/buy"))
{
    const QJsonObject card{
        {QStringLiteral("badge"),
         QJsonObject{{QStringLiteral("mode"), badgeMode},
                     {QStringLiteral("url"), QStringLiteral("https://vip.test/badge")}}},
        {QStringLiteral("sub_material_icon"),
         QJsonObject{{QStringLiteral("dark"), skinPictures(kBadgeKeys, QStringLiteral("dark"))},
                     {QStringLiteral("light"), skinPictures(kBadgeKeys, QStringLiteral("light"))}}},
        {QStringLiteral("syn_main_button"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("goto_h5")},
                                                        {QStringLiteral("url"), buttonUrl}}},
        {QStringLiteral("sub_material_button"),
         QJsonObject{{QStringLiteral("dark"), skinPictures(kButtonKeys, QStringLiteral("dark"))},
                     {QStringLiteral("light"), skinPictures(kButtonKeys, QStringLiteral("light"))}}},
    };
    return QJsonObject{{QStringLiteral("mian_card"), card},
                       {QStringLiteral("mk_key"), QStringLiteral("mk9")}};
}

// The index must be 0 to 2, as nothing checks it, and a skin name other than dark gets the light
// colours. Any two of the six colours differ by at least 80 in some channel, so with the tolerance
// of near() one pixel cannot match two of them.
QColor pictureColor(const QString& skin, int index)
{
    static const QColor light[] = {QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200)};
    static const QColor dark[] = {QColor(120, 120, 20), QColor(20, 120, 120), QColor(120, 20, 120)};
    return skin == QLatin1String("dark") ? dark[index] : light[index];
}

// Allows a difference of less than 30 per channel, so a red of 200 accepts 171 to 229. That leaves
// room for small changes from scaling and drawing. Alpha is not compared.
bool near(QRgb pixel, const QColor& color)
{
    return qAbs(qRed(pixel) - color.red()) < 30 && qAbs(qGreen(pixel) - color.green()) < 30 &&
           qAbs(qBlue(pixel) - color.blue()) < 30;
}

// The test pictures are one flat colour, so the middle pixel is enough to identify them. The
// middle is taken from the rendered image and not from the requested size, because QIcon may
// return a pixmap of other dimensions.
QRgb centre(const QIcon& icon, const QSize& size, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(size, mode, QIcon::Off).toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

class TitlebarUserWidget : public testsupport::AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // The avatar click test expects the user centre to open on this host.
        platform::testing::setDomainUrl(QStringLiteral("vip"), QStringLiteral("https://vip.test"));
        for (const char* skin : {"light", "dark"}) {
            const QString s = QLatin1String(skin);
            // Two skins, two key lists and three keys make twelve cached files. The picture of key
            // i is filled with colour i of its skin, so a wrong state or a wrong skin shows up as
            // a wrong colour.
            for (const QStringList& keys : {kBadgeKeys, kButtonKeys}) {
                for (int i = 0; i < keys.size(); ++i) {
                    QImage image(64, 24, QImage::Format_ARGB32);
                    image.fill(pictureColor(s, i));
                    // A failed save ends SetUp at once. GoogleTest then skips the test body but
                    // still runs TearDown, so the clean-up there must cope with a half-finished
                    // set-up.
                    ASSERT_TRUE(image.save(KUserPanelUtils::iconCachePath(pictureUrl(s, keys.at(i))), "PNG"));
                }
            }
        }
        // Both schemes are redirected so that a click cannot start a real browser. The handler
        // refers to m_sink, a member of the fixture, so it must be removed before the fixture is
        // destroyed.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_sink, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // An empty user name means signed out. This and the skin reset keep one test's state from
        // leaking into the next.
        platform::testing::setSignedInUser(QString());
        platform::testing::resetSkinControls();
        AmbrelTest::TearDown();
    }
    // Changes the account state only and does not drain events, so a widget that exists already or
    // is created next may still have work queued until apply() or the test drains it.
    void signIn(const QString& user = QStringLiteral("u1"))
    {
        platform::testing::setSignedInUser(user, QStringLiteral("Nick"));
    }
    // The widget's own request (signed in) gets its answer first.
    void apply(KTitlebarUserWidget& widget, const QJsonObject& config)
    {
        // Without this drain the queued answer to the widget's own request could come after the
        // card under test and replace its effect.
        testsupport::drainPostedEvents();
        // An empty object is passed on as an empty list, not as a list with one empty card. That
        // is how a test plays an answer without data.
        widget.onNorvaneConfigDataArrived(
            NorVaneStatus::Success, config.isEmpty() ? QList<QJsonObject>() : QList<QJsonObject>{config});
        // The reports that a picture is ready are queued too, so the buttons have their icons and
        // visibility only after this second drain.
        testsupport::drainPostedEvents();
    }
    UrlSink m_sink;
};

TEST_F(TitlebarUserWidget, ChildrenStandInOrderWithTheirNames)
{
    KTitlebarUserWidget widget(kFunctionId);
    EXPECT_EQ(widget.minimumHeight(), static_cast<int>(KLiteStyle::dpiScaled(28.0)));
    EXPECT_EQ(widget.maximumHeight(), widget.minimumHeight());
    QLayout* layout = widget.layout();
    ASSERT_NE(layout, nullptr);
    // Hidden widgets keep their place in a layout, so the count is 7 although both buttons are
    // still hidden.
    ASSERT_EQ(layout->count(), 7);
    EXPECT_EQ(layout->itemAt(0)->spacerItem()->sizeHint().width(), 4);
    EXPECT_EQ(layout->itemAt(1)->spacerItem()->sizeHint().width(), 10);
    EXPECT_EQ(layout->itemAt(2)->widget(), widget.avatarWidget());
    EXPECT_EQ(layout->itemAt(3)->widget(), widget.badgeButton());
    EXPECT_EQ(layout->itemAt(4)->spacerItem()->sizeHint().width(), 4);
    EXPECT_EQ(layout->itemAt(5)->widget(), widget.upgradeButton());
    QWidget* separator = layout->itemAt(6)->widget();
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->size(), QSize(1, 14));
    EXPECT_TRUE(separator->autoFillBackground());
    // The last value is the alpha: 0x0D is 13 of 255, a line about five percent opaque. The window
    // colour is painted only because autoFillBackground is on.
    EXPECT_EQ(separator->palette().color(QPalette::Window), QColor(0x0D, 0x0D, 0x0F, 0x0D));

    EXPECT_EQ(widget.avatarWidget()->property(kSpyName).toString(),
              QStringLiteral("KTitlebarUserWidget_lblUserAvatar"));
    EXPECT_EQ(widget.avatarWidget()->property("coll_name").toString(), QStringLiteral("avatar"));
    EXPECT_EQ(widget.avatarWidget()->themeClass(), QStringLiteral("KAppTitleBar_Avatar"));
    EXPECT_EQ(widget.upgradeButton()->property(kSpyName).toString(),
              QStringLiteral("KTitlebarUserWidget_btnVipBuy"));
    // No card has been applied yet, and neither button may show before one.
    EXPECT_TRUE(widget.badgeButton()->isHidden());
    EXPECT_TRUE(widget.upgradeButton()->isHidden());
}

TEST_F(TitlebarUserWidget, ButtonsShowAtTheirThirdPictureWithStateIcons)
{
    signIn();
    KTitlebarUserWidget widget(kFunctionId);
    apply(widget, cardConfig());
    ASSERT_FALSE(widget.badgeButton()->isHidden());
    ASSERT_FALSE(widget.upgradeButton()->isHidden());
    // The upgrade button takes the size of its picture, 64 by 24, whereas the badge draws the same
    // size of picture into a fixed 16 by 16 icon.
    EXPECT_EQ(widget.upgradeButton()->size(), QSize(64, 24));
    EXPECT_EQ(widget.badgeButton()->iconSize(), QSize(16, 16));
    // Listed in the order of the key lists: normal, hover, click. For i = 1 the Active icon must
    // therefore show the hover picture, in the light skin (30, 200, 30).
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(centre(widget.upgradeButton()->icon(), QSize(64, 24), modes[i]),
                         pictureColor(QStringLiteral("light"), i)))
            << i;
        EXPECT_TRUE(near(centre(widget.badgeButton()->icon(), QSize(16, 16), modes[i]),
                         pictureColor(QStringLiteral("light"), i)))
            << i;
    }
    const QVariantMap norvane = widget.upgradeButton()->property("norvane").toMap();
    EXPECT_EQ(norvane.value(QStringLiteral("jump_type")), QVariant(1));
    // This value comes from beside the card, so it shows that the outer fields reach the button as
    // well.
    EXPECT_EQ(norvane.value(QStringLiteral("mk_key")).toString(), QStringLiteral("mk9"));
}

// The badge needs all three of its named pictures for the current skin. The upgrade button keeps
// its full set in these cases and must show anyway, which proves that the two sets are judged
// separately.
TEST_F(TitlebarUserWidget, IncompletePictureSetsLeaveTheBadgeHidden)
{
    signIn();
    struct Case
    {
        const char* name;
        QJsonObject icons;
    };
    QJsonObject twoKeys = skinPictures(kBadgeKeys.mid(0, 2), QStringLiteral("light"));
    QJsonObject twoPlusExtra = twoKeys;
    // Brings the set to three members while icon_click is still absent, so code that merely
    // counted members would fail here. The picture it points to is in the cache, so a failed load
    // cannot be the reason for the hidden badge.
    twoPlusExtra.insert(QStringLiteral("icon_extra"),
                        pictureUrl(QStringLiteral("light"), QStringLiteral("icon_click")));
    const Case cases[] = {
        {"two of three", QJsonObject{{QStringLiteral("light"), twoKeys}}},
        {"an extra member does not count", QJsonObject{{QStringLiteral("light"), twoPlusExtra}}},
        {"dark only in the light skin",
         QJsonObject{{QStringLiteral("dark"), skinPictures(kBadgeKeys, QStringLiteral("dark"))}}},
    };
    for (const Case& c : cases) {
        KTitlebarUserWidget widget(kFunctionId);
        QJsonObject config = cardConfig();
        // toObject() returns a copy. The changed card has to be inserted into the configuration
        // again, or the change would be lost.
        QJsonObject card = config.value(QStringLiteral("mian_card")).toObject();
        card.insert(QStringLiteral("sub_material_icon"), c.icons);
        config.insert(QStringLiteral("mian_card"), card);
        apply(widget, config);
        EXPECT_TRUE(widget.badgeButton()->isHidden()) << c.name;
        EXPECT_FALSE(widget.upgradeButton()->isHidden()) << c.name;
    }
}

// The same complete card as in the signed-in test, so the missing sign-in is the only reason for
// the badge to stay hidden.
TEST_F(TitlebarUserWidget, LoggedOutTheUpgradeButtonShowsButNotTheBadge)
{
    KTitlebarUserWidget widget(kFunctionId);
    apply(widget, cardConfig());
    EXPECT_TRUE(widget.badgeButton()->isHidden());
    EXPECT_FALSE(widget.upgradeButton()->isHidden());
}

TEST_F(TitlebarUserWidget, UpgradeLinkIsDecodedAndItsPlaceholdersFilled)
{
    struct Case
    {
        QString url;
        QString link;
    };
    // The first link has its placeholders filled directly. The second is percent-encoded, so
    // %24%7B has to become ${ before a placeholder can be recognised. The third has no csource
    // placeholder; then nothing is filled in, and ${platform} stays in the link as it was.
    const Case cases[] = {
        {QStringLiteral("https://vip.test/buy?cs=${csource}&p=${platform}&c=${component}"),
         QStringLiteral("https://vip.test/buy?cs=orvia_ai_splitcolumn_panel&p=pc&c=splitcolumns")},
        {QStringLiteral("https%3A%2F%2Fvip.test%2Fbuy%3Fcs%3D%24%7Bcsource%7D%26p%3D%24%7Bplatform%7D"),
         QStringLiteral("https://vip.test/buy?cs=orvia_ai_splitcolumn_panel&p=pc")},
        {QStringLiteral("https://vip.test/buy?p=${platform}"),
         QStringLiteral("https://vip.test/buy?p=${platform}")},
    };
    for (const Case& c : cases) {
        // The sink is shared by the cases, so links of an earlier case would spoil the count
        // below.
        m_sink.urls.clear();
        KTitlebarUserWidget widget(kFunctionId);
        apply(widget, cardConfig(QStringLiteral("goto_h5"), c.url));
        EXPECT_EQ(
            widget.upgradeButton()->property("norvane").toMap().value(QStringLiteral("link")).toString(),
            c.link)
            << c.url.toStdString();
        widget.upgradeButton()->click();
        // A link that still holds a placeholder is not opened, so the third case expects no URL
        // and the other two expect one.
        ASSERT_EQ(m_sink.urls.size(), c.link.contains(QLatin1String("${")) ? 0 : 1) << c.url.toStdString();
        if (!m_sink.urls.isEmpty())
            EXPECT_EQ(m_sink.urls.first().toString(QUrl::FullyDecoded), c.link);
    }
}

TEST_F(TitlebarUserWidget, BadgeClickOpensOnlyInItsKnownModeAndWarnsOtherwise)
{
    signIn();
    {
        // The inner scope destroys this widget before the one with the unknown mode is created.
        KTitlebarUserWidget widget(kFunctionId);
        apply(widget, cardConfig());
        widget.badgeButton()->click();
        ASSERT_EQ(m_sink.urls.size(), 1);
        EXPECT_EQ(m_sink.urls.first(), QUrl(QStringLiteral("https://vip.test/badge")));
    }
    m_sink.urls.clear();
    // Clearing the sink and the log makes sure that what is found below was caused by the second
    // widget.
    testsupport::clearCapturedLog();
    KTitlebarUserWidget widget(kFunctionId);
    apply(widget, cardConfig(QStringLiteral("popup")));
    widget.badgeButton()->click();
    EXPECT_TRUE(m_sink.urls.isEmpty());
    EXPECT_TRUE(testsupport::logContains(
        QStringLiteral("KTitlebarUserWidget::onIconLogoClicked, unknown badge mode: popup")));
}

// An answer without data must not wipe what an earlier card left behind. The nested url of badge
// is read back under the joined key badge_url.
TEST_F(TitlebarUserWidget, EmptyAnswerWarnsOnceAndKeepsFlatKeys)
{
    signIn();
    KTitlebarUserWidget widget(kFunctionId);
    apply(widget, cardConfig());
    // Cleared after the first card, so the count of exactly one covers the empty answer alone.
    testsupport::clearCapturedLog();
    apply(widget, QJsonObject());
    EXPECT_EQ(testsupport::capturedLogTexts().filter(QStringLiteral("norvane data arrived empty")).size(), 1);
    EXPECT_EQ(widget.flatValue(QStringLiteral("badge_url")), QStringLiteral("https://vip.test/badge"));
}

TEST_F(TitlebarUserWidget, SkinChangeTakesTheOtherPicturesAndDropsLateReports)
{
    signIn();
    KTitlebarUserWidget widget(kFunctionId);
    testsupport::drainPostedEvents();
    // Called directly and not through apply(), whose closing drain would deliver the light reports
    // before the skin could change.
    widget.onNorvaneConfigDataArrived(NorVaneStatus::Success, {cardConfig()});
    // The light reports are still queued when the skin turns dark.
    platform::testing::setDarkSkin(true);
    widget.onSkinChanged();
    testsupport::drainPostedEvents();
    EXPECT_TRUE(near(centre(widget.upgradeButton()->icon(), QSize(64, 24), QIcon::Normal),
                     pictureColor(QStringLiteral("dark"), 0)));
    // A report of a light picture after the change does not count.
    widget.onIconDownlodFinished(kButtonKeys.at(0), KUserPanelUtils::iconCachePath(pictureUrl(
                                                        QStringLiteral("light"), kButtonKeys.at(0))));
    // The key is the same in both skins, so only the file path in the report tells that the
    // picture belongs to the old one. Had it been taken, the pixel would be near (200, 30, 30)
    // instead of (120, 120, 20).
    EXPECT_TRUE(near(centre(widget.upgradeButton()->icon(), QSize(64, 24), QIcon::Normal),
                     pictureColor(QStringLiteral("dark"), 0)));
}

TEST_F(TitlebarUserWidget, OneOperationWidgetAtTheFrontUntilLogout)
{
    signIn();
    KTitlebarUserWidget widget(kFunctionId);
    widget.show();
    QPointer<QWidget> first(new QWidget);
    widget.onGetOperationWndFinish(first);
    EXPECT_EQ(widget.layout()->itemAt(0)->widget(), first.data());
    testsupport::drainPostedEvents();
    ASSERT_TRUE(first->isVisible());
    QPointer<QWidget> second(new QWidget);
    widget.onGetOperationWndFinish(second);
    EXPECT_EQ(widget.layout()->itemAt(0)->widget(), second.data());
    EXPECT_EQ(widget.layout()->indexOf(first), -1);
    // Until its deferred delete it must not sit over the strip.
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    testsupport::drainPostedEvents();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(second->isVisible());

    platform::testing::setSignedInUser(QString());
    ASSERT_FALSE(second.isNull());
    EXPECT_FALSE(second->isVisible()) << "the signed-out strip shows alone";
    EXPECT_EQ(widget.operationWidget(), nullptr);
    testsupport::drainPostedEvents();
    EXPECT_TRUE(second.isNull());
    QPointer<QWidget> late(new QWidget);
    widget.onGetOperationWndFinish(late);
    EXPECT_EQ(widget.layout()->indexOf(late), -1);
    testsupport::drainPostedEvents();
    EXPECT_TRUE(late.isNull());
}

TEST_F(TitlebarUserWidget, LogoutHidesBadgeUpgradeAndPanel)
{
    signIn();
    KTitlebarUserWidget widget(kFunctionId);
    apply(widget, cardConfig());
    widget.onUserAvatarHovered();
    ASSERT_NE(widget.userPanel(), nullptr);
    ASSERT_TRUE(widget.userPanel()->isVisible());
    platform::testing::setSignedInUser(QString());
    // There is no drain after the sign-out, so the hiding has to happen within the call itself.
    // The panel is hidden but not deleted, as userPanel() is still used two lines further down.
    EXPECT_TRUE(widget.badgeButton()->isHidden());
    EXPECT_TRUE(widget.upgradeButton()->isHidden());
    EXPECT_FALSE(widget.userPanel()->isVisible());
}

TEST_F(TitlebarUserWidget, AvatarClickLogsInOrOpensTheUserCentre)
{
    KTitlebarUserWidget widget(kFunctionId);
    widget.avatarWidget()->click();
    rimdol::KAccountSdkProxy* sdk = platform::testing::accountSdk();
    ASSERT_NE(sdk, nullptr);
    ASSERT_EQ(sdk->loginRequests().size(), 1);
    const QVariantMap request = sdk->loginRequests().first();
    // The source is the function id followed by _titlebar_login, so a widget made for another
    // function reports a different source.
    EXPECT_EQ(request.value(QStringLiteral("src")).toString(), QStringLiteral("splitcolumns_titlebar_login"));
    EXPECT_EQ(request.value(QStringLiteral("bizSrc")).toString(),
              QStringLiteral("splitcolumns_titlebar_login"));
    EXPECT_TRUE(request.value(QStringLiteral("bShowModal")).toBool());
    EXPECT_TRUE(m_sink.urls.isEmpty());

    signIn();
    widget.avatarWidget()->click();
    // The count is still one from the first click, so the signed-in click went to the user centre
    // without another login request.
    EXPECT_EQ(sdk->loginRequests().size(), 1);
    ASSERT_EQ(m_sink.urls.size(), 1);
    EXPECT_EQ(m_sink.urls.first(), QUrl(QStringLiteral("https://vip.test/center_page/user_index")));
}

TEST_F(TitlebarUserWidget, PanelOpensBelowTheAvatarWithThePendingHeadCircle)
{
    signIn();
    QWidget window;
    window.setGeometry(100, 100, 800, 200);
    // The window is the parent and deletes the widget when it goes out of scope.
    auto* widget = new KTitlebarUserWidget(kFunctionId, &window);
    window.show();
    const QString circleUrl = QStringLiteral("https://pics.test/circle.png");
    QImage circle(32, 32, QImage::Format_ARGB32);
    circle.fill(Qt::red);
    // Planted in the cache like the other pictures, so the head circle needs no download.
    ASSERT_TRUE(circle.save(KUserPanelUtils::iconCachePath(circleUrl), "PNG"));
    QJsonObject config = cardConfig();
    QJsonObject card = config.value(QStringLiteral("mian_card")).toObject();
    card.insert(QStringLiteral("sub_material_head_circle"),
                QJsonObject{{QStringLiteral("head_circle"), circleUrl}});
    config.insert(QStringLiteral("mian_card"), card);
    apply(*widget, config);
    // The panel is created on the first hover, not when the card arrives. The head circle from the
    // card therefore has to be kept until there is a panel to take it.
    EXPECT_EQ(widget->userPanel(), nullptr);

    widget->onUserAvatarHovered();
    KUserInfoPanel* panel = widget->userPanel();
    ASSERT_NE(panel, nullptr);
    const QMargins m = panel->boxShadow()->shadowMargins();
    KUserAvatarWidget* avatar = widget->avatarWidget();
    // The panel's window includes its shadow, so it is moved left and up by the shadow margins to
    // line up its visible body with the avatar, then down by the scaled gap of 8. With margins of
    // 10, a scale of 1 and the avatar's corner at (120, 140), the panel stands at (110, 138).
    const QPoint expected = avatar->mapToGlobal(avatar->rect().bottomLeft()) - QPoint(m.left(), m.top()) +
                            QPoint(0, static_cast<int>(KLiteStyle::dpiScaled(8.0)));
    EXPECT_EQ(panel->pos(), expected);
    widget->onUserAvatarHovered();
    // A second hover must reuse the panel and not build another.
    EXPECT_EQ(widget->userPanel(), panel);
}

TEST_F(TitlebarUserWidget, PanelOwnerFollowsTheParentChain)
{
    signIn();
    // Each parent is declared before its child, so the children on the stack are destroyed first
    // and take themselves off the parent. In the other order the parent would try to delete an
    // object on the stack.
    QDialog dialog;
    QWidget dialogChild(&dialog);
    QMainWindow top;
    QWidget middle(&top);
    QWidget lone;
    struct Case
    {
        const char* name;
        QWidget* parent;
        QWidget* owner;
    };
    // A dialog found at or above the parent is the owner. Without one it is the top-most ancestor,
    // so middle leads to top, and a parent that stands alone is its own top. With no parent there
    // is no owner.
    const Case cases[] = {
        {"the parent is a dialog", &dialog, &dialog},
        {"a dialog above the parent", new QWidget(&dialogChild), &dialog},
        {"the top-most widget above the parent", new QWidget(&middle), &top},
        {"a parent with no parent", &lone, &lone},
        {"no parent", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        auto* widget = new KTitlebarUserWidget(kFunctionId, c.parent);
        // A widget with a parent is deleted by that parent. Only the case without a parent needs
        // an owner here, and holding the others too would delete them twice.
        std::unique_ptr<KTitlebarUserWidget> orphan(c.parent ? nullptr : widget);
        widget->onUserAvatarHovered();
        ASSERT_NE(widget->userPanel(), nullptr) << c.name;
        EXPECT_EQ(widget->userPanel()->ownerWindow(), c.owner) << c.name;
        widget->userPanel()->hide();
    }
}

// Both widgets share one function id, so this fails if the second one takes the place of the first
// when account changes are passed on.
TEST_F(TitlebarUserWidget, TwoWidgetsOfOneFunctionBothFollowALogin)
{
    KTitlebarUserWidget first(kFunctionId);
    KTitlebarUserWidget second(kFunctionId);
    apply(first, cardConfig());
    apply(second, cardConfig());
    signIn();
    // The cards are applied again because the badge shows only for a signed-in user; the first
    // round left it hidden.
    apply(first, cardConfig());
    apply(second, cardConfig());
    EXPECT_FALSE(first.badgeButton()->isHidden());
    EXPECT_FALSE(second.badgeButton()->isHidden());
    platform::testing::setSignedInUser(QString());
    EXPECT_TRUE(first.badgeButton()->isHidden());
    EXPECT_TRUE(second.badgeButton()->isHidden());
}

TEST_F(TitlebarUserWidget, AvatarInTheStripKeepsARoundIconInsideItsContents)
{
    const QString avatarFile = homePath() + QStringLiteral("/avatar.png");
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(avatarFile));
    platform::testing::setSignedInUser(QStringLiteral("u1"), QStringLiteral("Nick"), false, avatarFile);
    KTitlebarUserWidget widget(kFunctionId);
    // Only the width is chosen freely, since the height is fixed by the widget. Showing it makes
    // the layout give the avatar its real place before the icon rectangle is read.
    widget.resize(300, widget.height());
    widget.show();
    KUserAvatarWidget* avatar = widget.avatarWidget();
    const QRect icon = avatar->iconRect();
    ASSERT_TRUE(icon.isValid());
    // A round icon needs a square to be drawn in; a wider or taller one would come out as an oval
    // or be cut.
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_TRUE(avatar->contentsRect().contains(icon)) << icon.x() << "," << icon.y() << " " << icon.width();
}

// The real road: the card comes from the scripted server through the module's own
// library and the older client, its pictures from a loopback server.
class TitlebarUserWidgetRoad : public TitlebarUserWidget
{
protected:
    void SetUp() override
    {
        TitlebarUserWidget::SetUp();
        m_road.start();
        // A fatal assertion in a called function returns only from that function. Without this
        // check the set-up would carry on after a failure in the base SetUp or in the road's
        // start.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_pictures.listen());
        AmbrelMgr::instance()->init(QStringLiteral(AMBREL_TEST_LIB_DIR));
    }
    void TearDown() override
    {
        // Takes things down in the opposite order of SetUp, with the base fixture last.
        m_road.settle();
        m_road.stop();
        m_pictures.close();
        TitlebarUserWidget::TearDown();
    }
    // The card with every light picture served by the loopback server.
    void writeCard()
    {
        // Call this before a signed-in widget is created, because that widget sends its own
        // request and should find the card already in place.
        QJsonObject lightBadge;
        QJsonObject lightButton;
        for (int i = 0; i < 3; ++i) {
            lightBadge.insert(kBadgeKeys.at(i), servePicture(kBadgeKeys.at(i), i));
            lightButton.insert(kButtonKeys.at(i), servePicture(kButtonKeys.at(i), i));
        }
        // Starts from the usual card and replaces both picture blocks with light ones only, which
        // is enough because these tests stay in the light skin.
        QJsonObject card = cardConfig().value(QStringLiteral("mian_card")).toObject();
        card.insert(QStringLiteral("sub_material_icon"), QJsonObject{{QStringLiteral("light"), lightBadge}});
        card.insert(QStringLiteral("sub_material_button"),
                    QJsonObject{{QStringLiteral("light"), lightButton}});
        const QJsonObject element{{QStringLiteral("type"), QStringLiteral("mian_card")},
                                  {QStringLiteral("rec_id"), QStringLiteral("rec-card")},
                                  {QStringLiteral("mian_card"), card},
                                  {QStringLiteral("mk_key"), QStringLiteral("mk9")}};
        m_road.writeItem(kCardCode, element, QStringLiteral("mk9"), QStringLiteral("card"));
    }
    // The address differs from the ones planted by the base fixture, so the picture has to be
    // fetched from the loopback server. The index chooses the light colour, so the same pixel
    // checks work on downloaded pictures.
    QString servePicture(const QString& key, int index)
    {
        QImage image(64, 24, QImage::Format_ARGB32);
        image.fill(pictureColor(QStringLiteral("light"), index));
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer must be open before save() can write to it. It writes straight into png,
        // which is complete when save() returns.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString path = QStringLiteral("/road/") + key + QStringLiteral(".png");
        m_pictures.setResponse(path, testsupport::LoopbackResponse::answer(200, png));
        return m_pictures.url(path).toString();
    }
    bool waitForBadge(KTitlebarUserWidget& widget)
    {
        // Waits for both buttons, since each depends on its own three pictures and one may be
        // ready before the other. A timeout gives false, so callers assert the result before
        // looking at icons.
        return testsupport::waitUntil(
            [&] { return !widget.badgeButton()->isHidden() && !widget.upgradeButton()->isHidden(); }, 8000);
    }

    const QString kCardCode = QStringLiteral("AUTOPCMACHMZNFLGNMBHZ2810");
    const QString kComponent = QStringLiteral("pc_zq_ai_splitcolumn");
    testsupport::NorvaneRoad m_road;
    testsupport::LoopbackHttpServer m_pictures;
    testsupport::EventCapture m_events;
};

TEST_F(TitlebarUserWidgetRoad, CardFromTheServiceShowsWithLoopbackPicturesAndIsReportedShown)
{
    writeCard();
    signIn();
    KTitlebarUserWidget widget(kFunctionId);
    ASSERT_TRUE(waitForBadge(widget));

    const QList<KNorvaneDevRequest> requests = m_road.server().requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [&](const KNorvaneDevRequest& r) { return r.codes.contains(kCardCode); }));
    // Exactly one request for each of the six pictures: none is left out and none is fetched
    // twice.
    for (const QString& key : kBadgeKeys + kButtonKeys)
        EXPECT_EQ(m_pictures.requests(QStringLiteral("/road/") + key + QStringLiteral(".png")).size(), 1)
            << key.toStdString();
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(centre(widget.upgradeButton()->icon(), QSize(64, 24), modes[i]),
                         pictureColor(QStringLiteral("light"), i)))
            << i;
        EXPECT_TRUE(near(centre(widget.badgeButton()->icon(), QSize(16, 16), modes[i]),
                         pictureColor(QStringLiteral("light"), i)))
            << i;
    }

    // The report comes some time after the buttons show, so it is waited for rather than read at
    // once.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !m_events.named(QStringLiteral("norvane_show")).isEmpty(); }));
    // Filtered by component so that shows reported for something else do not disturb the count of
    // one.
    const QList<testsupport::CapturedEvent> shown =
        testsupport::eventsWith(m_events.named(QStringLiteral("norvane_show")),
                                QStringLiteral("norvane_show"), QStringLiteral("component"), kComponent);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(testsupport::fieldValue(shown.first(), QStringLiteral("functionId")), kFunctionId);
}

TEST_F(TitlebarUserWidgetRoad, BadgeClickOpensItsLinkAndIsReported)
{
    writeCard();
    signIn();
    KTitlebarUserWidget widget(kFunctionId);
    ASSERT_TRUE(waitForBadge(widget));
    // Drops what was captured while the card was loading, so the click is the only source of the
    // events counted below.
    m_events.clear();

    widget.badgeButton()->click();
    // Checked without waiting: the link is opened inside click(), while the report of it arrives
    // later.
    EXPECT_EQ(m_sink.urls, QList<QUrl>{QUrl(QStringLiteral("https://vip.test/badge"))});
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !m_events.named(QStringLiteral("norvane_click")).isEmpty(); }));
    const QList<testsupport::CapturedEvent> clicks = m_events.named(QStringLiteral("norvane_click"));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(testsupport::fieldValue(clicks.first(), QStringLiteral("button_name")),
              QStringLiteral("badge_icon"));
    EXPECT_EQ(testsupport::fieldValue(clicks.first(), QStringLiteral("functionId")), kFunctionId);
    EXPECT_EQ(testsupport::fieldValue(clicks.first(), QStringLiteral("component")), kComponent);
    // The report carries the mode from the card, here the default of cardConfig().
    EXPECT_EQ(testsupport::fieldValue(clicks.first(), QStringLiteral("badge_mode")),
              QStringLiteral("goto_h5"));
}

#include "titlebaruserwidget_test.moc"
