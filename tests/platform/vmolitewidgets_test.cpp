// The widget library stand-in: lengths, shadows, theme look-ups, buttons,
// labels, toasts, dialogs, pop-ups and the web view's load signals.

#include "support/ambreltest.h"
#include "support/eventloop.h"

#include "host/kcoreapplication.h"
#include "qlx/devicepixelratio.h"
#include "testing/widgettesting.h"
#include "vmolite/web/kcefviewwidget.h"
#include "vmolite/widgets/ambrelcommonicon.h"
#include "vmolite/widgets/karrowwidget.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kframewidget.h"
#include "vmolite/widgets/kliteboxshadow.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteclickablelabel.h"
#include "vmolite/widgets/klitecontentdlg.h"
#include "vmolite/widgets/klitepopupwidget.h"
#include "vmolite/widgets/kliterichtexteditor.h"
#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/klitetoastwidget.h"
#include "vmolite/widgets/kmovielabel.h"
#include "vmolite/widgets/kskin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace testsupport;

namespace {

class LiteWidgets : public AmbrelTest
{
};

// Whether the image holds a pixel far from `background` (something was drawn).
bool drewSomething(const QImage& image, QRgb background)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Both conditions must hold. Against white, whose grey value is 255, a pixel counts
            // only below 195; against black, only above 60. The alpha condition keeps a faint
            // shadow from passing as drawn content.
            if (qAbs(qGray(pixel) - qGray(background)) > 60 && qAlpha(pixel) > 128)
                return true;
        }
    }
    // Also the answer for a null image, whose height is 0, so a grab that failed does not count as
    // drawn.
    return false;
}

TEST_F(LiteWidgets, LengthsFollowTheSettableFactorNotTheScreen)
{
    struct Case
    {
        double factor;
        int length;
        int scaled;
    };
    // The last two cases fix the rounding of halves: 10 * 1.25 = 12.5 becomes 13, and 3 * 1.5 =
    // 4.5 becomes 5.
    const Case cases[] = {{1.0, 28, 28}, {2.0, 28, 56}, {1.25, 10, 13}, {1.5, 3, 5}};
    for (const Case& c : cases) {
        platform::testing::setDpiScaleFactor(c.factor);
        EXPECT_EQ(KLiteStyle::dpiScaled(c.length), c.scaled) << c.factor;
        // The overload for double does not round: 10 at a factor of 1.25 stays 12.5.
        EXPECT_DOUBLE_EQ(KLiteStyle::dpiScaled(double(c.length)), c.length * c.factor);
        // Width and height are rounded each on its own. At 1.5 a length of 3 gives 5 while its
        // double, 6, gives 9 and not 10, which is why the height is scaled afresh and not taken as
        // twice c.scaled.
        EXPECT_EQ(KLiteStyle::dpiScaledSize(c.length, 2 * c.length),
                  QSize(c.scaled, KLiteStyle::dpiScaled(2 * c.length)));
        EXPECT_EQ(KLiteStyle::dpiScaledMargins(c.length, 0, c.length, 0), QMargins(c.scaled, 0, c.scaled, 0));
    }
    // The loop leaves the factor at 1.5. After the reset it is 1 again, so 100 stays 100.
    platform::testing::resetWidgetControls();
    EXPECT_EQ(KLiteStyle::dpiScaled(100), 100);
}

TEST_F(LiteWidgets, BoxShadowMarginsLeanWithTheOffset)
{
    QWidget widget;
    const KLiteBoxShadow shadow(&widget, 0, 3, 25, QColor(0, 0, 0, 58), 0);
    // Each margin is the blur of 25 moved by the offset: the downward offset of 3 takes 3 from the
    // top (22) and adds 3 to the bottom (28), while left and right stay at 25.
    EXPECT_EQ(shadow.shadowMargins(), QMargins(25, 22, 25, 28));
    // The margins are added to the client size: 239 + 25 + 25 = 289 and 10 + 22 + 28 = 60. The
    // client rectangle below is the way back, from 150 x 90 to 100 x 40 placed at (25, 22).
    EXPECT_EQ(shadow.caculateSize(QSize(239, 10)), QSize(289, 60));
    const QRect outer(QPoint(0, 0), shadow.caculateSize(QSize(100, 40)));
    EXPECT_EQ(shadow.caculateClientRect(outer), QRect(25, 22, 100, 40));

    const KLiteBoxShadow far(&widget, 40, 0, 8, QColor(), 2); // an offset beyond the blur never goes negative
    // The last constructor argument widens every side, so the base is 8 + 2 = 10. The offset of 40
    // would make the left side -30, which is held at 0, and makes the right side 50.
    EXPECT_EQ(far.shadowMargins(), QMargins(0, 10, 50, 10));
    // initFrame() is what puts the margins on the widget. They are those of `shadow`, although
    // `far` was constructed later on the same widget.
    shadow.initFrame(&widget);
    EXPECT_TRUE(widget.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(widget.contentsMargins(), shadow.shadowMargins());
}

TEST_F(LiteWidgets, ThemeLookUpsReadSubPackagesAndFallBackToDefaults)
{
    QTemporaryDir theme;
    QFile file(QDir(theme.path()).filePath(QStringLiteral("theme.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"classes": {"KTest": {"border": "#0D0D0D0F", "background": "#336699",
               "border-radius": 7, "bad": "not a colour"}}})");
    // Closing flushes the buffered text to disk; the skin is given the folder only after that.
    file.close();
    // A skin that already belongs to the application is used as it is. Otherwise the test makes
    // one and owns it through `own`: deleting a QObject takes it off its parent's child list, so
    // qApp does not delete it a second time.
    KSkin* skin = qApp->findChild<KSkin*>();
    std::unique_ptr<KSkin> own;
    if (!skin) {
        own = std::make_unique<KSkin>(qApp);
        skin = own.get();
    }
    skin->addSubPackage(QStringLiteral("test"), theme.path(), QString());

    // An eight-digit colour starts with its alpha: #0D0D0D0F is alpha 13, red 13, green 13 and
    // blue 15, while QColor's constructor takes alpha last.
    EXPECT_EQ(KDrawHelper::getColorFromTheme("KTest", KDrawHelper::Prop_Border), QColor(13, 13, 15, 13));
    EXPECT_EQ(KDrawHelper::getColorFromTheme("KTest", KDrawHelper::Prop_Background),
              QColor(0x33, 0x66, 0x99));
    // The caller's default is returned both for a value that is no colour and, in the next check,
    // for a class the theme does not have.
    EXPECT_EQ(KDrawHelper::getColorFromTheme("KTest", "bad", Qt::red), QColor(Qt::red));
    EXPECT_EQ(KDrawHelper::getColorFromTheme("KOther", KDrawHelper::Prop_Border, Qt::green),
              QColor(Qt::green));
    // A stored value wins over the default (7, not 6). The round flags are not in the file, so the
    // default of 15 comes back.
    EXPECT_EQ(KDrawHelper::getHintFromTheme("KTest", KDrawHelper::Prop_BorderRadius, 6).toInt(), 7);
    EXPECT_EQ(KDrawHelper::getHintFromTheme("KTest", KDrawHelper::Prop_RoundFlags, 15).toInt(), 15);
}

TEST_F(LiteWidgets, ThemeClassIsFoundOnTheObjectOrItsAncestors)
{
    QWidget outer;
    // Declared after its parent, so it is destroyed first and has left the parent's child list
    // before the parent deletes its children. In the other order the parent would delete an object
    // on the stack.
    QWidget inner(&outer);
    EXPECT_FALSE(KDrawHelper::hasThemeClass(&inner));
    // With no theme class set on the widget or its parent, the look-up answers with the C++ class
    // name.
    EXPECT_EQ(KDrawHelper::findObjectThemeClassName(&inner), QStringLiteral("QWidget"));
    KDrawHelper::applyThemeClass(&outer, QStringLiteral("KOuter"));
    EXPECT_EQ(KDrawHelper::findObjectThemeClassName(&inner), QStringLiteral("KOuter"));
    EXPECT_TRUE(KDrawHelper::hasThemeClass(&outer, QStringLiteral("KOuter")));
    EXPECT_FALSE(KDrawHelper::hasThemeClass(&outer, QStringLiteral("KInner")));
}

TEST_F(LiteWidgets, BoundPathRoundsOnlyTheNamedCorners)
{
    const QRectF box(0, 0, 100, 50);
    const QPainterPath all = KDrawHelper::getBoundPath(box, 10);
    // With a radius of 10 the corner's arc is centred on (10, 10). The point (0.5, 0.5) is about
    // 13.4 away from it and so falls outside the path.
    EXPECT_FALSE(all.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(all.contains(QPointF(50, 25)));
    const QPainterPath top =
        KDrawHelper::getBoundPath(box, 10, KDrawHelper::RoundTopLeft | KDrawHelper::RoundTopRight);
    EXPECT_FALSE(top.contains(QPointF(99.5, 0.5)));
    // This point tells a square corner from a round one: it is about 12.7 from (90, 40), so a
    // radius of 10 there would leave it out.
    EXPECT_TRUE(top.contains(QPointF(99, 49)));
    EXPECT_TRUE(top.contains(QPointF(1, 49)));
}

TEST_F(LiteWidgets, ButtonIconModeFollowsHoverAndPress)
{
    KLiteButton button(nullptr, KLiteThemeSupports::SizeTypeMedium);
    button.resize(80, 28);
    button.show();
    EXPECT_EQ(button.sizeType(), KLiteThemeSupports::SizeTypeMedium);
    EXPECT_EQ(button.iconMode(), QIcon::Normal);
    // The hover event is sent by hand, so the result does not hang on a real pointer. sendEvent()
    // delivers before it returns and does not take ownership, which is why an event on the stack
    // will do.
    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.iconMode(), QIcon::Active);
    // The button is still hovered here, so being pressed takes precedence over hover.
    button.setDown(true);
    EXPECT_EQ(button.iconMode(), QIcon::Selected);
    button.setDown(false);
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.iconMode(), QIcon::Normal);
    button.setEnabled(false);
    EXPECT_EQ(button.iconMode(), QIcon::Disabled);
}

TEST_F(LiteWidgets, ButtonDrawsItsTextAndKeepsIconBeforeText)
{
    KLiteButton button;
    button.setText(QStringLiteral("Upgrade now"));
    QPixmap square(16, 16);
    square.fill(Qt::red);
    button.setIcon(QIcon(square));
    button.setIconSize(QSize(16, 16));
    button.resize(button.sizeHint());
    // A lower bound only: the size hint must hold the text, the 16 pixels of the icon and the gap
    // between them, and may add padding.
    EXPECT_GE(button.width(),
              button.fontMetrics().horizontalAdvance(button.text()) + 16 + button.iconTextSpacing());
    EXPECT_LT(button.iconRect().right(), button.textRect().left());
    const QImage image = button.grab().toImage();
    EXPECT_TRUE(drewSomething(image, qRgb(255, 255, 255)));
    // Widget coordinates index the image directly, which holds only while the grabbed pixmap has a
    // device pixel ratio of 1.
    EXPECT_EQ(QColor(image.pixel(button.iconRect().center())), QColor(Qt::red));
}

TEST_F(LiteWidgets, ClickableLabelElidesAndReportsOnlyFullClicks)
{
    KLiteClickableLabel label;
    label.setText(QStringLiteral("a long text that does not fit into the label"));
    label.setAutoElide(true);
    // The width fits only the first words, so the full text has to be shortened whatever font is
    // in use.
    label.resize(label.fontMetrics().horizontalAdvance(QStringLiteral("a long text")), 20);
    label.show();
    // Qt writes the single ellipsis character when the font has it and three dots otherwise, so
    // both endings are accepted.
    EXPECT_TRUE(label.displayedText().endsWith(QChar(0x2026)) ||
                label.displayedText().endsWith(QStringLiteral("...")));
    EXPECT_EQ(label.text(), QStringLiteral("a long text that does not fit into the label"));

    QSignalSpy clicks(&label, &KLiteClickableLabel::labelClicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // Neither of these is a click: the first is released outside the label, at (-5, -5), and the
    // second uses the right button. The count stays at the 1 from before.
    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(LiteWidgets, EditorCutsInputToItsLimit)
{
    KLiteRichTextEditor editor;
    editor.setMaxLength(5);
    QSignalSpy changes(&editor, &QTextEdit::textChanged);
    editor.setPlainText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("abcde"));
    // Only a lower bound, as setting the text and cutting it may each announce a change.
    EXPECT_GE(changes.count(), 1);
}

TEST_F(LiteWidgets, ToastClosesItselfAfterItsIntervalAndIsDeletedOnClose)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    // Has to come from new, because WA_DeleteOnClose makes Qt delete it. The QPointer turns null
    // at that moment, and the last check waits for this.
    QPointer<KLiteToastWidget> toast = new KLiteToastWidget(&host, Qt::Tool);
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setToastType(KLiteToastWidget::IconSuccess, KLiteToastWidget::MessageSuccess);
    toast->setText(QStringLiteral("submit successfully,thanks."));
    toast->setAutoHideInterval(50);
    toast->showCentered(&host);
    ASSERT_TRUE(toast->isVisible());
    // The two centres are computed from whole pixels, so a difference of up to 2 in x and y
    // together is allowed.
    EXPECT_LE((toast->geometry().center() - host.mapToGlobal(host.rect().center())).manhattanLength(), 2);
    EXPECT_TRUE(drewSomething(toast->grab().toImage(), qRgb(255, 255, 255)));
    EXPECT_TRUE(waitUntil([&] { return toast.isNull(); }, 2000));
}

TEST_F(LiteWidgets, ContentDialogButtonsEndTheDialog)
{
    struct Case
    {
        int button; // -1: the close button
        int result;
    };
    // Button 1 ends with 2, which is neither Accepted (1) nor Rejected (0), so a caller can tell
    // the three buttons apart. The close button gives the same result as button 2.
    for (const Case& c :
         {Case{0, QDialog::Accepted}, Case{1, 2}, Case{2, QDialog::Rejected}, Case{-1, QDialog::Rejected}}) {
        KLiteContentDlg dialog(0);
        dialog.setMainTitle(QStringLiteral("Title"));
        dialog.setContent(QStringLiteral("Content"));
        for (int i = 0; i < 3; ++i)
            dialog.setDlgButtonVisible(i, true);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        if (c.button >= 0)
            dialog.getDlgButton(c.button)->click();
        else
            dialog.onCloseButtonClicked();
        // No events are processed in between: finished() has to be sent, once, before the click or
        // the close call returns.
        ASSERT_EQ(finished.count(), 1) << c.button;
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.result) << c.button;
        EXPECT_FALSE(dialog.isVisible());
    }
    KLiteContentDlg dialog(0);
    // Valid indexes are 0 to 2. One past either end gives a null pointer, so a caller with a
    // computed index has to check it.
    EXPECT_EQ(dialog.getDlgButton(3), nullptr);
    EXPECT_EQ(dialog.getDlgButton(-1), nullptr);
}

TEST_F(LiteWidgets, ContentDialogPaintsItsBoxInsideTheShadow)
{
    KLiteContentDlg dialog(2);
    dialog.setMainTitle(QStringLiteral("Title"));
    // Created without a parent. Handing it over makes the dialog its parent, as checked below, and
    // so the dialog deletes it.
    auto* custom = new QWidget;
    custom->setFixedSize(200, 80);
    dialog.setCustomContentWidget(custom);
    dialog.updateFrameSize();
    EXPECT_EQ(custom->parentWidget(), &dialog);
    const QImage image = dialog.grab().toImage();
    const QMargins shadow = dialog.shadowContentsMargins();
    // The outermost pixel belongs to the shadow and must be nearly transparent, while a point
    // inside the box must be nearly opaque.
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 40);
    const QPoint inside = dialog.clientRect().topLeft() + QPoint(shadow.left() + 20, 4);
    EXPECT_GT(qAlpha(image.pixel(inside)), 200);
    EXPECT_FALSE(dialog.titleIcon().isNull()); // a state mark for icon type 2
}

TEST_F(LiteWidgets, PopupOpensBelowItsAnchorOrAboveWithoutRoom)
{
    QWidget host;
    host.setGeometry(100, 100, 300, 200);
    auto* anchor = new QWidget(&host);
    anchor->setGeometry(10, 10, 60, 20);
    host.show();
    KLitePopupWidget popup(&host, Qt::Popup);
    popup.resize(120, 80);
    popup.setFixedSize(120, 80);
    popup.setAnchorSpacing(4);
    popup.popup(anchor, false, false, false);
    const QPoint anchorAt = anchor->mapToGlobal(QPoint(0, 0));
    // The popup shares the anchor's left edge and starts below it by the anchor's height of 20 and
    // the spacing of 4: an anchor at y = 110 gives 134.
    EXPECT_EQ(popup.geometry().topLeft(), QPoint(anchorAt.x(), anchorAt.y() + 20 + 4));
    EXPECT_FALSE(popup.poppedAbove());
    popup.hide();

    // The anchor is now near y = 550. Below it the popup would start at about 574 and need 80
    // more, which passes 600, so it has to open upwards.
    host.move(100, 600 - 60); // the offscreen screen is 600 high
    QApplication::processEvents();
    popup.popup(anchor, false, false, false);
    EXPECT_TRUE(popup.poppedAbove());
    // Above the anchor, the popup's own height counts too: its top is the anchor's top less the
    // spacing of 4 and the height of 80.
    EXPECT_EQ(popup.geometry().top(), anchor->mapToGlobal(QPoint(0, 0)).y() - 4 - 80);
}

TEST_F(LiteWidgets, ArrowWidgetKeepsTheCentreWidgetOutOfTheArrow)
{
    KArrowWidget arrow(nullptr, Qt::ToolTip);
    arrow.setTriangleInfo(12, 6);
    arrow.setMargin(4);
    auto* centre = new QWidget;
    arrow.setCenterWidget(centre);
    arrow.resize(200, 100);
    arrow.show();
    // The arrow is at the top by default and takes 6 pixels of height. With the margin of 4 on
    // each side, the centre starts at y = 4 + 6 = 10 and measures 200 - 8 = 192 by 100 - 8 - 6 =
    // 86.
    EXPECT_EQ(centre->geometry(), QRect(4, 10, 192, 86));
    arrow.setArrowDirection(KArrowWidget::ArrowBottom);
    // Only the position changes when the arrow moves to the bottom; the centre keeps its size. The
    // layout must follow at once, since no events are processed in between.
    EXPECT_EQ(centre->geometry(), QRect(4, 4, 192, 86));
    EXPECT_TRUE(drewSomething(arrow.grab().toImage(), qRgb(0, 0, 0)));
}

TEST_F(LiteWidgets, MovieLabelWithoutAReadableFileShowsNothing)
{
    KMovieLabel label(nullptr, QStringLiteral("/nonexistent/loading.gif"));
    // The file name is kept even though no movie could be made from it, so callers have to check
    // currentMovie() for null.
    EXPECT_EQ(label.currentMovie(), nullptr);
    EXPECT_EQ(label.movieFile(), QStringLiteral("/nonexistent/loading.gif"));
}

TEST_F(LiteWidgets, WebViewRecordsLoadsAndAnswersOnALaterTurn)
{
    KCefViewWidget view;
    QSignalSpy created(&view, &KCefViewWidget::sigBrowserCreated);
    QSignalSpy finished(&view, &KCefViewWidget::sigLoadFinished);
    QSignalSpy errors(&view, &KCefViewWidget::sigLoadError);
    KWebviewParams params;
    params.url = QStringLiteral("https://example.test/dialog.html");
    params.name = QStringLiteral("ostrelda");
    view.init(params);
    EXPECT_EQ(finished.count(), 0); // never inside the call
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(created.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(platform::testing::webViewLoads(), QList<QString>{params.url});

    view.loadUrl(QStringLiteral("not an address"));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
    // A failed load sends both signals: an error whose third argument is the address, and a finish
    // that carries false. The browser is not created again.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(2).toString(), QStringLiteral("not an address"));
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_EQ(created.count(), 1);

    platform::testing::setWebViewLoadFails(true);
    view.loadUrl(params.url);
    view.loadUrl(params.url); // replaces the first: one answer
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 3; }));
    // Gives a second answer, if the replaced load still had one on its way, the chance to arrive
    // before the counts are checked.
    drainPostedEvents();
    EXPECT_EQ(finished.count(), 3);
    // One error from the malformed address and one from the forced failure; the replaced load adds
    // none.
    EXPECT_EQ(errors.count(), 2);
}

TEST_F(LiteWidgets, SkinChangeIsAnnouncedByTheApplication)
{
    KSkin skin;
    // The spy listens to the application and not to the skin: the skin's change has to travel
    // through KCoreApplication, with the new name as the first argument.
    QSignalSpy announced(KCoreApplication::instance(), &KCoreApplication::notifyAppSkinChange);
    skin.setSkinName(QStringLiteral("classic_dark"));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), QStringLiteral("classic_dark"));
}

TEST_F(LiteWidgets, CommonIconsAndFramesOfTheSuite)
{
    // An unknown name gives a null icon, which callers can test for with isNull().
    EXPECT_TRUE(Ambrel::getCommonIcon(QStringLiteral("no_such_icon")).isNull());
    EXPECT_DOUBLE_EQ(qlx::devicePixelRatio(), 1.0);
    KFrameWidget frame;
    EXPECT_TRUE(frame.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
}

} // namespace
