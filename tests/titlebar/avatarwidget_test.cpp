/*
 * Takes the title bar's avatar widget through scripted account states and checks its text, icon,
 * margins, hover signals and drawn pixels. The account changes behind the widget's back and the
 * tests read the widget straight away, so a change has to reach it within the call that makes it.
 * Only the hover test with real windows waits on the event loop.
 */
#include "titlebar/kuseravatarwidget.h"

#include "core/ambrelmgr.h"
#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/renderedimage.h"
#include "support/temprespack.h"

#include "testing/accounttesting.h"
#include "testing/platformstate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QSignalSpy>
#include <QWidget>

namespace {

const QString kFunctionId = QStringLiteral("splitcolumns");
// The two colours differ by 200 in red and in blue, far beyond the tolerance of sameRgb(), so one
// pixel can never pass for both.
const QColor kAvatarColor(220, 20, 20);
const QColor kFrameColor(20, 20, 220);
// Bounds only a failure.
constexpr int kDeadlineMs = 30000;

QImage solid(QColor color, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Mostly transparent pixels never match, whatever their colour. With the default tolerance a red
// of 220 accepts 180 and up, which leaves room for scaling and smoothing.
bool sameRgb(QRgb pixel, QColor color, int tolerance = 40)
{
    return qAlpha(pixel) > 200 && qAbs(qRed(pixel) - color.red()) <= tolerance &&
           qAbs(qGreen(pixel) - color.green()) <= tolerance && qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

} // namespace

class AvatarWidget : public testsupport::AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        m_avatarFile = homePath() + QStringLiteral("/avatar.png");
        ASSERT_TRUE(solid(kAvatarColor).save(m_avatarFile));
    }
    void TearDown() override
    {
        // An empty user id signs out, so the account does not outlive the test.
        platform::testing::setSignedInUser(QString());
        AmbrelTest::TearDown();
    }
    // Works before or after a widget is made; the tests use both orders.
    void signIn()
    {
        platform::testing::setSignedInUser(QStringLiteral("u1"), QStringLiteral("Nick"), false, m_avatarFile);
    }
    QString m_avatarFile;
};

// One widget goes through signed out, signed in, framed, unframed and signed out again. Each step
// builds on the state the last one left, so the order matters.
TEST_F(AvatarWidget, LookFollowsLoginAndFrame)
{
    KUserAvatarWidget avatar;
    avatar.init(kFunctionId);
    EXPECT_EQ(avatar.text(), QCoreApplication::translate("KUserAvatarWidget", "Please Login"));
    EXPECT_FALSE(avatar.icon().isNull()); // the host theme's login icon
    EXPECT_EQ(avatar.contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(avatar.iconSize(), QSize(28, 28));
    EXPECT_EQ(avatar.cursor().shape(), Qt::PointingHandCursor);

    signIn(); // through the registration, no call of ours
    EXPECT_TRUE(avatar.text().isEmpty());
    EXPECT_FALSE(avatar.icon().isNull());
    EXPECT_EQ(avatar.contentsMargins(), QMargins(0, 4, 0, 4));

    avatar.setFrameImage(solid(kFrameColor));
    EXPECT_TRUE(avatar.hasFrame());
    EXPECT_EQ(avatar.contentsMargins(), QMargins());
    EXPECT_EQ(avatar.minimumHeight(), 28);
    EXPECT_EQ(avatar.maximumHeight(), 28);

    // A null image takes the frame away. The margins of the signed-in look return.
    avatar.setFrameImage(QImage());
    EXPECT_FALSE(avatar.hasFrame());
    EXPECT_EQ(avatar.maximumHeight(), 28); // the fixed height stays
    EXPECT_EQ(avatar.contentsMargins(), QMargins(0, 4, 0, 4));

    platform::testing::setSignedInUser(QString());
    EXPECT_EQ(avatar.text(), QCoreApplication::translate("KUserAvatarWidget", "Please Login"));
}

TEST_F(AvatarWidget, SignedOutTextIsTranslated)
{
    struct Case
    {
        const char* language;
        QString text;
    };
    const Case cases[] = {{"zh_CN", QStringLiteral("\u8bf7\u767b\u5f55")},
                          {"en_US", QStringLiteral("Please Login")}};
    // The pack is registered only while this object lives, so it has to outlast the loop.
    const testsupport::TempResPack pack; // the shipped translations
    ASSERT_TRUE(pack.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        platform::testing::setLanguage(QLatin1String(c.language));
        AmbrelMgr::instance()->init(QStringLiteral(AMBREL_TEST_LIB_DIR));
        // Each language gets a new widget, made after init(). The test says nothing about a living
        // widget when the language changes.
        KUserAvatarWidget avatar;
        avatar.init(kFunctionId);
        EXPECT_EQ(avatar.text(), c.text);
    }
}

// Would fail if registrations were kept one per function id, as the second widget would then push
// out the first.
TEST_F(AvatarWidget, TwoAvatarsOfOneFunctionBothFollowTheAccount)
{
    KUserAvatarWidget first;
    KUserAvatarWidget second;
    first.init(kFunctionId);
    second.init(kFunctionId);
    signIn();
    EXPECT_TRUE(first.text().isEmpty());
    EXPECT_TRUE(second.text().isEmpty());
}

TEST_F(AvatarWidget, WithoutAccountServiceItStaysLoggedOut)
{
    // Signing in first means that the signed-out text can only come from the missing service, not
    // from a missing account.
    signIn();
    platform::testing::setAccountSdkAvailable(false);
    KUserAvatarWidget avatar;
    avatar.init(kFunctionId);
    EXPECT_EQ(avatar.text(), QCoreApplication::translate("KUserAvatarWidget", "Please Login"));
}

TEST_F(AvatarWidget, CursorRestingOnItIsHoveredThenLeavedWhenAnotherWindowIsActive)
{
    signIn();
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    auto* avatar = new KUserAvatarWidget(&window);
    avatar->init(kFunctionId);
    avatar->move(10, 10);
    window.show();
    window.activateWindow();
    // Activation is up to the window system and comes later, so the test waits for it before it
    // moves the cursor.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.isActiveWindow(); }));
    // The spies exist before the cursor moves, so no early signal is missed.
    QSignalSpy hovered(avatar, &KUserAvatarWidget::hovered);
    QSignalSpy leaved(avatar, &KUserAvatarWidget::leaved);
    QCursor::setPos(avatar->mapToGlobal(avatar->rect().center()));
    ASSERT_TRUE(hovered.wait(kDeadlineMs));
    EXPECT_TRUE(hovered.wait(kDeadlineMs)); // it keeps ticking while the cursor rests
    EXPECT_EQ(leaved.count(), 0);

    // The cursor stays where it is and this window lies clear of it, at 400,400 against an avatar
    // near 110,110. Only the loss of activation can bring the leaved signal.
    QWidget other;
    other.setGeometry(400, 400, 50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return other.isActiveWindow(); }));
    EXPECT_TRUE(leaved.wait(kDeadlineMs));
}

// Calls the timer's handler directly, because a signal that must not come cannot be waited for.
// The signed-in part at the end is the counter-check: without it the zero counts could also mean
// that the handler was never able to signal.
TEST_F(AvatarWidget, LoggedOutItSignalsNothing)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    auto* avatar = new KUserAvatarWidget(&window);
    avatar->init(kFunctionId);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.isActiveWindow(); }));
    QSignalSpy hovered(avatar, &KUserAvatarWidget::hovered);
    QSignalSpy leaved(avatar, &KUserAvatarWidget::leaved);
    // Each tick of the hover delay, resting and away, as the delay's timer gives them.
    QCursor::setPos(avatar->mapToGlobal(avatar->rect().center()));
    avatar->onDelayHoverTimeout();
    QCursor::setPos(QPoint(600, 600));
    avatar->onDelayHoverTimeout();
    EXPECT_EQ(hovered.count(), 0);
    EXPECT_EQ(leaved.count(), 0);

    signIn(); // the same ticks signed in do signal
    QCursor::setPos(avatar->mapToGlobal(avatar->rect().center()));
    avatar->onDelayHoverTimeout();
    EXPECT_EQ(hovered.count(), 1);
}

// The widget is 36 wide and high with a 28 pixel icon, so the icon square starts at 4. Pixel 6,6
// is inside that square but about 16 from the centre, more than the 14 a circle within it can
// reach, so it has to stay transparent.
TEST_F(AvatarWidget, DrawsARoundPictureWithRingAndTheFrameOnlyLoggedIn)
{
    signIn();
    KUserAvatarWidget avatar;
    avatar.init(kFunctionId);
    ASSERT_EQ(avatar.size(), QSize(36, 36));
    QImage image = testsupport::renderedImage(avatar);
    const QPoint centre(18, 18);
    EXPECT_TRUE(sameRgb(image.pixel(centre), kAvatarColor));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(35, 35)), 0);
    EXPECT_EQ(qAlpha(image.pixel(6, 6)), 0); // outside the circle, inside the icon square
    // The ring: a thin dark line just outside the picture's circle (its default colour is faint).
    const QRgb ring = image.pixel(18, 5);
    EXPECT_GT(qAlpha(ring), 0);
    EXPECT_FALSE(sameRgb(ring, kAvatarColor));

    avatar.setFrameImage(solid(kFrameColor));
    image = testsupport::renderedImage(avatar);
    // This corner was transparent without the frame, so blue here can only come from the frame.
    EXPECT_TRUE(sameRgb(image.pixel(0, 0), kFrameColor));
    // The centre is worked out anew, since setting a frame changes the widget's height.
    EXPECT_TRUE(sameRgb(image.pixel(avatar.width() / 2, avatar.height() / 2), kAvatarColor));

    platform::testing::setSignedInUser(QString());
    image = testsupport::renderedImage(avatar);
    EXPECT_FALSE(sameRgb(image.pixel(0, 0), kFrameColor));
}

// A signed-in user whose picture cannot be loaded gets an empty icon, not the login icon of the
// signed-out look.
TEST_F(AvatarWidget, MissingAvatarFileDrawsNothingLoggedIn)
{
    platform::testing::setSignedInUser(QStringLiteral("u1"), QStringLiteral("Nick"), false,
                                       homePath() + QStringLiteral("/none.png"));
    KUserAvatarWidget avatar;
    avatar.init(kFunctionId);
    EXPECT_TRUE(avatar.icon().isNull());
    const QImage image = testsupport::renderedImage(avatar);
    EXPECT_EQ(qAlpha(image.pixel(avatar.width() / 2, avatar.height() / 2)), 0);
}
