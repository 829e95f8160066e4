/*
 * Exercises the account panel as a user meets it: its child widgets, the texts and buttons a
 * remote configuration turns on, clicks, popup placement, and painting in light and dark skins.
 * The fixture signs a user in, starts a test configuration service and captures reported events
 * and opened URLs. Tests either push a configuration straight into the panel's answer handler or
 * write it for the service and wait for the panel's signal. Widgets are then looked up by an
 * automation name stored as a property. Service, domain and user must be set up before a panel is
 * opened, because opening one already triggers a request.
 */
#include "titlebar/kuseravatarbutton.h"
#include "titlebar/kuseravatarwidget.h"
#include "titlebar/kuserinfopanel.h"
#include "titlebar/kuserinfowidget.h"
#include "titlebar/kuserpanelseperator.h"

#include "knorvanedevserver.h"

#include "core/ambrelmgr.h"
#include "support/ambreltest.h"
#include "support/desktopurlsink.h"
#include "support/eventcapture.h"
#include "support/eventloop.h"
#include "support/norvaneroad.h"
#include "support/renderedimage.h"

#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"
#include "testing/clocktesting.h"
#include "testing/cloudsvrtesting.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"
#include "testing/skintesting.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kliteboxshadow.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"

#include <QJsonArray>
#include <QLayout>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// Passed to each panel when it is opened and expected back unchanged in the reported events, as
// "type" for menu clicks and as "functionId" for the shown report.
const QString kFunctionId = QStringLiteral("splitcolumns");
// Ties the two ends of a request together: the configuration is written under this code, and the
// panel's last request must ask for this code and no other.
const QString kPanelCode = QStringLiteral("AUTOPCMACHMZNFLMBSFK2808");
// Name of the dynamic property that holds a widget's automation name. It is separate from
// objectName, which some tests use for the containers.
const char kSpyName[] = "qtspyName";
// Bounds only a failure.
constexpr int kDeadlineMs = 30000;

// Records how many events had been posted when the panel hid.
class ObservedPanel : public KUserInfoPanel
{
public:
    // The capture is borrowed, not owned, and hideEvent dereferences it, so it has to outlive the
    // panel. The fixture's member does, since the panels are locals of a test body.
    ObservedPanel(QWidget* owner, testsupport::EventCapture* events)
        : KUserInfoPanel(nullptr, owner)
        , m_events(events)
    {}
    // Stays -1 until the first hide, so a test can tell "never hidden" from 0, "hidden before
    // anything was posted". Every later hide overwrites it.
    int eventsAtHide = -1;

protected:
    // The count is taken before the base handler runs, so anything that handler might post cannot
    // blur the order being measured.
    void hideEvent(QHideEvent* event) override
    {
        eventsAtHide = m_events->events().size();
        KUserInfoPanel::hideEvent(event);
    }

private:
    testsupport::EventCapture* m_events;
};

// Searches all descendants of type T, at any depth but not the root itself, and returns the first
// match. T may be a base class: QAbstractButton finds both the menu buttons and the avatar. The
// result is null when nothing matches, and most callers use it without a check, so a renamed
// widget shows up as a crash rather than a failed expectation.
template <typename T> T* bySpyName(QWidget* root, const QString& name)
{
    for (T* child : root->findChildren<T*>()) {
        if (child->property(kSpyName).toString() == name)
            return child;
    }
    return nullptr;
}

// A configuration with every part of the panel switched on; tests remove or replace single keys to
// get the other cases. The blanks around the texts are deliberate, since the panel is expected to
// trim them: " Upgrade " must appear as "Upgrade". Here jump_type is the number 1, while the icon
// entries elsewhere give it as a string, so both forms are covered.
QJsonObject fullConfig()
{
    return QJsonObject{
        {QStringLiteral("text"), QStringLiteral("  Members split columns without limits.  ")},
        {QStringLiteral("sub_text"), QStringLiteral(" Expires 2027-03-31 ")},
        {QStringLiteral("sub_text_name"), QStringLiteral("KUserPanelExpireText")},
        {QStringLiteral("btn_text"), QStringLiteral(" Upgrade ")},
        {QStringLiteral("btn_name"), QStringLiteral("KUserPanelUpgradeBtn")},
        {QStringLiteral("btn_jump_type"), QStringLiteral("goto_h5")},
        {QStringLiteral("mk_key"), QStringLiteral("mk1")},
        {QStringLiteral("vip_jump_type"),
         QJsonObject{{QStringLiteral("jump_type"), 1},
                     {QStringLiteral("link"), QStringLiteral("https://vip.test/up")}}},
        {QStringLiteral("hover_text"), QStringLiteral(" Member ")},
    };
}

} // namespace

// Shared setup for the panel tests. Panels are locals of the test bodies, so they are destroyed
// before TearDown runs and before the members they use. Among the members the owner widget is
// declared last and therefore destroyed first, while the service, the event capture and the URL
// sink still exist.
class UserInfoPanel : public testsupport::AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        m_road.start();
        // A fatal assertion inside a called function only leaves that function, so the failure has
        // to be checked here to stop the setup. GoogleTest then skips the test body but still runs
        // TearDown.
        if (HasFatalFailure())
            return;
        platform::testing::setDomainUrl(QStringLiteral("vip"), QStringLiteral("https://vip.test"));
        signIn(QStringLiteral("u1"), QStringLiteral("Nick"));
        AmbrelMgr::instance()->init(QStringLiteral(AMBREL_TEST_LIB_DIR));
        // Takes over both web schemes, so that a click ends up in the sink's list of URLs, where
        // tests can compare it.
        m_sink.capture({QStringLiteral("http"), QStringLiteral("https")});
        // The odd width makes the last pixel column 1000, which gives the popup test round
        // numbers: a panel 300 wide held at the right edge is expected at 700.
        m_owner.setGeometry(0, 0, 1001, 600);
    }
    void TearDown() override
    {
        // Let the panels' requests finish.
        m_road.settle();
        m_sink.release();
        m_road.stop();
        // Clock and signed-in user are state outside the fixture object, so they are put back here
        // for the next test.
        platform::testing::resetClock();
        platform::testing::setSignedInUser(QString());
        AmbrelTest::TearDown();
    }
    // Also used while a panel is open, to switch to another account; an empty user id, passed
    // directly to the platform helper, means signed out.
    void signIn(const QString& user, const QString& nick)
    {
        platform::testing::setSignedInUser(user, nick, false, QString());
    }
    // Call this before opening the panel, since opening it sends the request. A test that writes
    // nothing gets an empty answer, which puts the panel on its retry line.
    void writePanelConfig(const QJsonObject& element) const
    {
        m_road.writeItem(kPanelCode, element, QStringLiteral("mk-panel"), QStringLiteral("panel"));
    }
    // The returned pointer owns the panel even though it also has a parent: a QObject deleted
    // first removes itself from its parent, so it is not deleted twice. A test that needs the
    // panel on screen at a known place calls popupAt afterwards.
    std::unique_ptr<KUserInfoPanel> openPanel()
    {
        auto panel = std::make_unique<KUserInfoPanel>(nullptr, &m_owner);
        panel->showForFunction(kFunctionId);
        return panel;
    }
    // Delivers an answer synchronously, without the service. An empty object is turned into an
    // empty list, not a list holding an empty object, so it stands for a successful answer without
    // any configuration.
    void apply(KUserInfoPanel& panel, const QJsonObject& config)
    {
        panel.onNorvaneConfigDataArrived(
            NorVaneStatus::Success, config.isEmpty() ? QList<QJsonObject>() : QList<QJsonObject>{config});
    }
    // The retry line is reached through its label's parent, which holds label and button together.
    // Null if the label is not found.
    QWidget* exceptionArea(KUserInfoPanel& panel)
    {
        KLiteLabel* label = bySpyName<KLiteLabel>(&panel, QStringLiteral("KUserInfoPanel_lblException"));
        return label ? label->parentWidget() : nullptr;
    }

    testsupport::NorvaneRoad m_road;
    testsupport::EventCapture m_events;
    testsupport::DesktopUrlSink m_sink;
    // Parent of every panel and the frame that popup positions are limited to.
    QWidget m_owner;
};

TEST_F(UserInfoPanel, ChildrenCarryTheirAutomationNamesOnce)
{
    auto panel = openPanel();
    for (const char* name :
         {"KUserInfoPanel_btnUpgrade", "KUserInfoPanel_lblExtendText", "KUserInfoPanel_lblExpire",
          "KUserInfoPanel_lblException", "KUserInfoPanel_btnRetry", "KUserInfoPanel_btnUsercenter",
          "KUserInfoPanel_btnVipPrivilege", "KUserInfoPanel_btnLogout", "KUserInfoWidget_userAvatar",
          "KUserInfoWidget_nameInfo", "KUserInfoWidget_lbluserVipInfo"}) {
        int count = 0;
        // Counts over all QObject descendants instead of stopping at the first match, because a
        // duplicate name would make a lookup by name ambiguous for UI automation.
        for (QObject* child : panel->findChildren<QObject*>())
            count += child->property(kSpyName).toString() == QLatin1String(name);
        EXPECT_EQ(count, 1) << name;
    }
    // These are object names, not automation names, so they are checked through Qt's own lookup.
    for (const char* name : {"btnUpgrade", "extContainer", "expireContent", "Infocontainer", "SKUcontainer"})
        EXPECT_EQ(panel->findChildren<QWidget*>(QLatin1String(name)).size(), 1) << name;
    EXPECT_TRUE(panel->windowFlags() & Qt::Popup);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    const KLiteBoxShadow* shadow = panel->boxShadow();
    // The panel is as wide as 239 pixels of content plus what the shadow adds. Only the width is
    // compared, so the height of 10 passed in is not checked.
    EXPECT_EQ(panel->width(), shadow->caculateSize(QSize(239, 10)).width());
    // The layout starts inside the shadow, with a further 10 pixels above and 12 below the content
    // and nothing at the sides.
    EXPECT_EQ(panel->layout()->contentsMargins(), shadow->shadowMargins() + QMargins(0, 10, 0, 12));
    KLiteButton* center = bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnUsercenter"));
    // The module's translation is installed: the text is the translated one of its context.
    EXPECT_EQ(center->text(), QCoreApplication::translate("KUserInfoPanel", "User Center"));
    // Without a loaded translation, translate() returns the source text and the comparison above
    // would hold for untranslated text too. This line rules that out.
    EXPECT_NE(center->text(), QStringLiteral("User Center"));
    EXPECT_FALSE(center->icon().isNull());
    EXPECT_FALSE(bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnVipPrivilege"))
                     ->icon()
                     .isNull());
    EXPECT_FALSE(
        bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnLogout"))->icon().isNull());
}

TEST_F(UserInfoPanel, ConfigurationDecidesWhatShows)
{
    auto panel = openPanel();
    auto* text = bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoPanel_lblExtendText"));
    auto* expire = bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoPanel_lblExpire"));
    auto* upgrade = bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnUpgrade"));
    QWidget* expireRow = panel->findChild<QWidget*>(QStringLiteral("expireContent"));
    QWidget* extend = panel->findChild<QWidget*>(QStringLiteral("extContainer"));
    QWidget* retry = exceptionArea(*panel);
    // Remembered because the membership area and the retry line take turns in one layout slot;
    // each swap below must land on this index again.
    const int extendIndex = panel->layout()->indexOf(extend);
    ASSERT_GE(extendIndex, 0);

    apply(*panel, fullConfig());
    EXPECT_EQ(text->text(), QStringLiteral("Members split columns without limits."));
    EXPECT_EQ(expire->text(), QStringLiteral("Expires 2027-03-31"));
    // One pixel wider than the text's advance, so the label fits its text instead of stretching
    // along the row.
    EXPECT_EQ(expire->width(), 1 + expire->fontMetrics().horizontalAdvance(expire->text()));
    // The configuration also picks the look: sub_text_name and btn_name become the theme classes
    // of the label and the button.
    EXPECT_EQ(expire->themeClass(), QStringLiteral("KUserPanelExpireText"));
    EXPECT_EQ(upgrade->text(), QStringLiteral("Upgrade"));
    EXPECT_EQ(upgrade->themeClass(), QStringLiteral("KUserPanelUpgradeBtn"));
    EXPECT_EQ(upgrade->property("norvane").toString(), QStringLiteral("goto_h5"));
    EXPECT_EQ(upgrade->property("mk_key").toString(), QStringLiteral("mk1"));
    // isHidden() tells whether the widget itself was hidden. isVisible() would also depend on the
    // panel being on screen, which this test does not arrange.
    EXPECT_FALSE(expire->isHidden());
    EXPECT_FALSE(upgrade->isHidden());
    EXPECT_FALSE(expireRow->isHidden());

    // With no expiry text the label goes, but its row has to stay because the upgrade button sits
    // in it.
    QJsonObject buttonOnly = fullConfig();
    buttonOnly.remove(QStringLiteral("sub_text"));
    apply(*panel, buttonOnly);
    EXPECT_TRUE(expire->isHidden());
    EXPECT_FALSE(upgrade->isHidden());
    EXPECT_FALSE(expireRow->isHidden());

    // A text of blanks counts as missing once trimmed. With no button text either, nothing is left
    // for the row and the whole row is hidden.
    QJsonObject noExpiry = fullConfig();
    noExpiry.insert(QStringLiteral("sub_text"), QStringLiteral("   "));
    noExpiry.remove(QStringLiteral("btn_text"));
    apply(*panel, noExpiry);
    EXPECT_TRUE(expireRow->isHidden());

    // No configuration: the membership area leaves the layout altogether (index -1) and the retry
    // line takes its place, so the rows around it keep their order.
    apply(*panel, QJsonObject());
    EXPECT_TRUE(extend->isHidden());
    EXPECT_FALSE(retry->isHidden());
    EXPECT_EQ(panel->layout()->indexOf(retry), extendIndex);
    EXPECT_EQ(panel->layout()->indexOf(extend), -1);
    EXPECT_EQ(bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoPanel_lblException"))->text(),
              QCoreApplication::translate("KUserInfoPanel", "server hang up please retry"));
    EXPECT_EQ(bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnRetry"))->text(),
              QCoreApplication::translate("KUserInfoPanel", "try refresh"));

    // A later good answer must undo the swap completely, at the same index.
    apply(*panel, fullConfig());
    EXPECT_FALSE(extend->isHidden());
    EXPECT_TRUE(retry->isHidden());
    EXPECT_EQ(panel->layout()->indexOf(extend), extendIndex);
}

// Every text the panel shows has the room it needs: none elided, cut at an edge or overlapping a neighbour.
void expectNoTextClipped(KUserInfoPanel& panel)
{
    QList<QWidget*> shown;
    for (KLiteLabel* label : panel.findChildren<KLiteLabel*>()) {
        // isVisibleTo ignores whether the panel itself is shown, and skips widgets inside a hidden
        // area, such as the retry line while a configuration is displayed.
        if (!label->isVisibleTo(&panel) || label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        shown << label;
        const QFontMetrics metrics(label->font());
        const QRect area = label->contentsRect();
        // A wrapped label may be narrower than its text, so what matters is whether it is tall
        // enough for the lines at its current width. A single-line label must fit in both
        // directions.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        } else {
            EXPECT_GE(area.width(), metrics.horizontalAdvance(label->text()));
            EXPECT_GE(area.height(), metrics.height());
        }
        EXPECT_TRUE(panel.rect().contains(QRect(label->mapTo(&panel, QPoint()), label->size())));
    }
    for (KLiteButton* button : panel.findChildren<KLiteButton*>()) {
        if (!button->isVisibleTo(&panel) || button->text().isEmpty())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        shown << button;
        // With an icon, part of the button is not available to the text, so the rectangle left for
        // the text is measured instead of the whole contents.
        const QRect area = button->icon().isNull() ? button->contentsRect() : button->textRect();
        EXPECT_GE(area.width(), button->fontMetrics().horizontalAdvance(button->text()));
        EXPECT_TRUE(panel.rect().contains(QRect(button->mapTo(&panel, QPoint()), button->size())));
    }
    for (QWidget* a : shown) {
        for (QWidget* b : shown) {
            // geometry() is relative to the parent, so rectangles can only be compared between
            // siblings. Each pair is tested in both orders, which is harmless.
            if (a != b && a->parentWidget() == b->parentWidget())
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->property(kSpyName).toString().toStdString() << " on "
                    << b->property(kSpyName).toString().toStdString();
        }
    }
}

TEST_F(UserInfoPanel, EveryShippedTranslationFitsThePanel)
{
    for (const char* language : {"en_US", "zh_CN"}) {
        SCOPED_TRACE(language);
        platform::testing::setLanguage(QLatin1String(language));
        // Initialised again after the language change so that the module's translation follows it,
        // and before the panel is opened, whose texts are set from that translation.
        AmbrelMgr::instance()->init(QStringLiteral(AMBREL_TEST_LIB_DIR));
        // Proves that the switch took effect before anything is measured: the translated text
        // equals the source text exactly when the language is en_US. For zh_CN both sides are
        // false.
        ASSERT_EQ(QCoreApplication::translate("KUserInfoPanel", "try refresh") ==
                      QLatin1String("try refresh"),
                  QLatin1String(language) == QLatin1String("en_US"));
        auto panel = openPanel();
        // The two contents use different rows, so both are measured, the retry line first and then
        // the full membership area in the same panel.
        for (const QJsonObject& config : {QJsonObject(), fullConfig()}) {
            SCOPED_TRACE(config.isEmpty() ? "retry line" : "configuration");
            apply(*panel, config);
            panel->popupAt(QPoint(100, 100));
            testsupport::renderedImage(*panel); // the paint that adjusts the size
            testsupport::drainPostedEvents();   // and the layout that follows it
            expectNoTextClipped(*panel);
        }
        panel->hide();
    }
}

TEST_F(UserInfoPanel, RemoteTextsStayPlainText)
{
    auto panel = openPanel();
    QJsonObject config = fullConfig();
    // Markup that would turn bold and load an image if a label treated the text as rich text.
    config.insert(QStringLiteral("text"), QStringLiteral("<b>bold</b><img src=\"file:///x.png\">"));
    config.insert(QStringLiteral("icon_list"),
                  QJsonArray{QJsonObject{{QStringLiteral("icon_name"), QStringLiteral("vip_crown")},
                                         {QStringLiteral("description"), QStringLiteral("<i>tip</i>")}}});
    apply(*panel, config);
    for (const char* name : {"KUserInfoPanel_lblExtendText", "KUserInfoPanel_lblExpire",
                             "KUserInfoWidget_nameInfo", "KUserInfoWidget_lbluserVipInfo"})
        EXPECT_EQ(bySpyName<KLiteLabel>(panel.get(), QLatin1String(name))->textFormat(), Qt::PlainText)
            << name;
    // Qt detects rich text in tooltips by itself and offers no plain-text setting on the widget,
    // so the description has to be escaped: <i> must arrive as &lt;i&gt;.
    QWidget* sku = panel->findChild<QWidget*>(QStringLiteral("SKUcontainer"));
    const QString tip = sku->findChildren<KLiteButton*>().value(0)->toolTip();
    EXPECT_FALSE(tip.contains(QStringLiteral("<i>")));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;i&gt;")));
}

TEST_F(UserInfoPanel, IconRowOrMembershipText)
{
    auto panel = openPanel();
    QJsonObject config = fullConfig();
    // Two icons that differ in jump type: both carry a link, but only the one of type "1" may open
    // it. That shows the type decides, not the presence of a link.
    config.insert(QStringLiteral("icon_list"),
                  QJsonArray{QJsonObject{{QStringLiteral("icon_name"), QStringLiteral("vip_crown")},
                                         {QStringLiteral("description"), QStringLiteral("Member")},
                                         {QStringLiteral("jump_type"), QStringLiteral("2")},
                                         {QStringLiteral("link"), QStringLiteral("https://vip.test/a")}},
                             QJsonObject{{QStringLiteral("icon_name"), QStringLiteral("privilege_ai")},
                                         {QStringLiteral("description"), QStringLiteral("AI")},
                                         {QStringLiteral("jump_type"), QStringLiteral("1")},
                                         {QStringLiteral("link"), QStringLiteral("https://vip.test/ai")}}});
    apply(*panel, config);
    auto* stack = panel->findChild<QStackedWidget*>();
    QWidget* sku = panel->findChild<QWidget*>(QStringLiteral("SKUcontainer"));
    ASSERT_NE(sku, nullptr);
    EXPECT_EQ(stack->currentWidget(), sku);
    const QList<KLiteButton*> icons = sku->findChildren<KLiteButton*>();
    ASSERT_EQ(icons.size(), 2);
    EXPECT_EQ(icons.at(0)->toolTip(), QStringLiteral("Member"));
    EXPECT_EQ(icons.at(1)->toolTip(), QStringLiteral("AI"));
    EXPECT_EQ(icons.at(1)->size(), QSize(16, 16));
    EXPECT_FALSE(icons.at(1)->icon().isNull());
    icons.at(0)->click();
    EXPECT_TRUE(m_sink.urls.isEmpty()); // jump type 2 opens nothing
    icons.at(1)->click();
    ASSERT_EQ(m_sink.urls.size(), 1);
    EXPECT_EQ(m_sink.urls.first(), QUrl(QStringLiteral("https://vip.test/ai")));

    // The same panel gets a configuration without icons, so the stack must go back from the icon
    // row to the trimmed hover_text.
    apply(*panel, fullConfig());
    auto* vipText = bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoWidget_lbluserVipInfo"));
    EXPECT_EQ(stack->currentWidget(), vipText);
    EXPECT_EQ(vipText->text(), QStringLiteral("Member"));
}

TEST_F(UserInfoPanel, LongNickNamesAreShortenedByCharacters)
{
    struct Case
    {
        QString nick;
        QString shown;
    };
    // One character for the reader but two UTF-16 units in a QString, so cutting by QString length
    // would count it twice or split it.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // Up to 10 characters stay as they are; from 11 on, the first 6 and the last 2 remain around
    // "...". "abcdefghijk" has 11 and becomes "abcdef...jk". Ten smiles are 20 UTF-16 units and
    // still stay whole, and in the mixed name the smile is the sixth character kept.
    const QList<Case> cases = {
        {QStringLiteral("abcdefghij"), QStringLiteral("abcdefghij")},
        {QStringLiteral("abcdefghijk"), QStringLiteral("abcdef...jk")},
        {QStringLiteral("abcde") + smile + QStringLiteral("ghijk"),
         QStringLiteral("abcde") + smile + QStringLiteral("...jk")},
        {smile.repeated(10), smile.repeated(10)},
        {smile.repeated(11), smile.repeated(6) + QStringLiteral("...") + smile.repeated(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick.toStdString());
        signIn(QStringLiteral("u1"), c.nick);
        EXPECT_EQ(KUserInfoWidget::nickNameText(), c.shown);
    }
    // The last case above is still signed in, so the panel shows its shortened form. The rename
    // below reaches the open label directly, without the event loop running in between.
    auto panel = openPanel();
    EXPECT_EQ(bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoWidget_nameInfo"))->text(),
              smile.repeated(6) + QStringLiteral("...") + smile.repeated(2));
    platform::testing::accountSdk()->changeUserInfo(QStringLiteral("Renamed"), QString());
    EXPECT_EQ(bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoWidget_nameInfo"))->text(),
              QStringLiteral("Renamed"));
}

TEST_F(UserInfoPanel, MenuClicksHideThePanelBeforeReporting)
{
    struct Case
    {
        const char* spyName;
        QString reported;
        // Empty when the click must not open any page.
        QUrl opened;
    };
    const QList<Case> cases = {
        {"KUserInfoPanel_btnUsercenter", QStringLiteral("menu_center"),
         QUrl(QStringLiteral("https://vip.test/center_page/user_index"))},
        {"KUserInfoPanel_btnVipPrivilege", QStringLiteral("menu_privilege"),
         QUrl(QStringLiteral("https://vip.test/privilege_page"))},
        {"KUserInfoPanel_btnLogout", QStringLiteral("menu_logout"), QUrl()},
        {"KUserInfoWidget_userAvatar", QStringLiteral("head"),
         QUrl(QStringLiteral("https://vip.test/center_page/user_index"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spyName);
        // A new panel for each case, since the click hides it and the recorded count must belong
        // to this click alone.
        ObservedPanel panel(&m_owner, &m_events);
        panel.showForFunction(kFunctionId);
        panel.popupAt(QPoint(100, 100));
        // Cleared after the popup, so that whatever opening the panel reported does not count as
        // coming from the click.
        m_events.clear();
        m_sink.urls.clear();
        bySpyName<QAbstractButton>(&panel, QLatin1String(c.spyName))->click();
        EXPECT_FALSE(panel.isVisible());
        // A hidden panel is parked far off screen, not left where it last popped up.
        EXPECT_EQ(panel.pos(), QPoint(-1000, -1000));
        // 0 means that the hide did happen and that the report had not been posted yet; -1 would
        // mean no hide, 1 a report sent first.
        EXPECT_EQ(panel.eventsAtHide, 0);
        const auto posted = m_events.named(QStringLiteral("vas_matrix_newpannel"));
        ASSERT_EQ(posted.size(), 1);
        EXPECT_TRUE(testsupport::hasExactFields(
            posted.first(), {{QStringLiteral("button_name"), c.reported},
                             {QStringLiteral("type"), kFunctionId},
                             {QStringLiteral("position"), QStringLiteral("custom_client_widget")}}));
        EXPECT_EQ(m_sink.urls, c.opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.opened});
    }
    // Over all four clicks there must be exactly one logout request, with no parameters.
    EXPECT_EQ(platform::testing::accountSdk()->logoutRequests(), QList<QVariantMap>{QVariantMap()});
}

TEST_F(UserInfoPanel, LogoutWithoutAccountServiceStillHidesAndReports)
{
    // Set before the panel is opened. Only the logout itself depends on the service; hiding and
    // reporting must go on without it.
    platform::testing::setAccountSdkAvailable(false);
    auto panel = openPanel();
    panel->popupAt(QPoint(100, 100));
    bySpyName<QAbstractButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnLogout"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(m_events.named(QStringLiteral("vas_matrix_newpannel")).size(), 1);
}

TEST_F(UserInfoPanel, UpgradeJumpsOnlyForJumpTypeOneAndStaysOpen)
{
    auto panel = openPanel();
    panel->popupAt(QPoint(100, 100));
    auto* upgrade = bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnUpgrade"));
    apply(*panel, fullConfig());
    upgrade->click();
    EXPECT_EQ(m_sink.urls, QList<QUrl>{QUrl(QStringLiteral("https://vip.test/up"))});
    // Unlike the menu entries, the upgrade button leaves the panel open, so the following
    // configurations can be tried on the same panel.
    EXPECT_TRUE(panel->isVisible());
    QJsonObject other = fullConfig();
    // Both variants keep a valid link: first with type "2" as a string, then with no type at all.
    // Neither may open it, so the count stays at the single jump made above.
    other.insert(QStringLiteral("vip_jump_type"),
                 QJsonObject{{QStringLiteral("jump_type"), QStringLiteral("2")},
                             {QStringLiteral("link"), QStringLiteral("https://vip.test/no")}});
    apply(*panel, other);
    upgrade->click();
    other.insert(QStringLiteral("vip_jump_type"),
                 QJsonObject{{QStringLiteral("link"), QStringLiteral("https://vip.test/no")}});
    apply(*panel, other);
    upgrade->click();
    EXPECT_EQ(m_sink.urls.size(), 1);
}

TEST_F(UserInfoPanel, AnswerFromTheServiceFillsThePanelAndIsReportedShown)
{
    writePanelConfig(fullConfig());
    auto panel = openPanel();
    // Connecting the spy after opening is early enough because the answer arrives through the
    // event loop, which first runs again in wait().
    QSignalSpy applied(panel.get(), &KUserInfoPanel::configurationApplied);
    ASSERT_TRUE(applied.wait(kDeadlineMs));
    EXPECT_EQ(bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoPanel_lblExtendText"))->text(),
              QStringLiteral("Members split columns without limits."));
    const QList<KNorvaneDevRequest> requests = m_road.server().requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().codes, QStringList{kPanelCode});
    EXPECT_TRUE(QString::fromUtf8(requests.last().body).contains(QStringLiteral("splitcolumns_user_panel")));
    // The report may come later than the applied signal, so the test polls for it up to the
    // helper's limit instead of expecting it at once.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !m_events.named(QStringLiteral("norvane_show")).isEmpty(); }));
    const auto shown = m_events.named(QStringLiteral("norvane_show")).first();
    EXPECT_EQ(testsupport::fieldValue(shown, QStringLiteral("functionId")), kFunctionId);
    EXPECT_EQ(testsupport::fieldValue(shown, QStringLiteral("component")),
              QStringLiteral("orvia_ai_splitcolumn_panel"));

    bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnUpgrade"))->click();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !m_events.named(QStringLiteral("norvane_click")).isEmpty(); }));
    EXPECT_EQ(testsupport::fieldValue(m_events.named(QStringLiteral("norvane_click")).first(),
                                      QStringLiteral("button_name")),
              QStringLiteral("upgradeBtn"));
}

TEST_F(UserInfoPanel, RetryAsksAgainAtMostOnceInFiveSeconds)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // The start time is kept so that every later step can set the clock to an exact offset from
    // it, without real waiting.
    platform::testing::setCurrentDateTime(start);
    auto panel = openPanel();
    QSignalSpy applied(panel.get(), &KUserInfoPanel::configurationApplied);
    ASSERT_TRUE(applied.wait(kDeadlineMs)); // no fixture: an empty answer
    EXPECT_FALSE(exceptionArea(*panel)->isHidden());
    auto* retry = bySpyName<KLiteButton>(panel.get(), QStringLiteral("KUserInfoPanel_btnRetry"));
    // Attached after the first answer, so the request made by opening the panel is not counted.
    QSignalSpy requested(panel.get(), &KUserInfoPanel::configurationRequested);

    // Both clicks fall at the same clock time: the first asks and sets the stamp, the second is
    // refused.
    retry->click();
    retry->click();
    EXPECT_EQ(requested.count(), 1);
    ASSERT_TRUE(applied.wait(kDeadlineMs));

    // Within the gap counted in whole seconds: refused, even half a second before its end.
    for (const int ms : {5000, 5500, 5999}) {
        SCOPED_TRACE(ms);
        platform::testing::setCurrentDateTime(start.addMSecs(ms));
        retry->click();
        EXPECT_EQ(requested.count(), 1);
    }

    platform::testing::setCurrentDateTime(start.addSecs(6));
    retry->click();
    EXPECT_EQ(requested.count(), 2);
    ASSERT_TRUE(applied.wait(kDeadlineMs));

    // The clock set back: the stamp lies ahead and must not block.
    platform::testing::setCurrentDateTime(start.addSecs(-3600));
    retry->click();
    EXPECT_EQ(requested.count(), 3);
    ASSERT_TRUE(applied.wait(kDeadlineMs));
    // One answer for opening the panel and one for each of the three accepted retries.
    EXPECT_EQ(applied.count(), 4);
}

TEST_F(UserInfoPanel, AnotherAccountGetsItsOwnConfiguration)
{
    auto panel = openPanel();
    QSignalSpy applied(panel.get(), &KUserInfoPanel::configurationApplied);
    ASSERT_TRUE(applied.wait(kDeadlineMs));
    QSignalSpy requested(panel.get(), &KUserInfoPanel::configurationRequested);
    platform::testing::accountSdk()->changeUserInfo(QStringLiteral("Nick2"), QString());
    // Gives a queued request the chance to show itself before its absence is checked.
    testsupport::drainPostedEvents();
    EXPECT_EQ(requested.count(), 0); // same account: nothing asked again
    // A different user id is what triggers a new request, here for the panel that is already open:
    // one request and a second answer.
    signIn(QStringLiteral("u2"), QStringLiteral("Other"));
    ASSERT_TRUE(applied.wait(kDeadlineMs));
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(applied.count(), 2);
}

TEST_F(UserInfoPanel, WithoutCloudProxyNothingRefreshes)
{
    // Must come before the panel is opened. The account service still reports the new name, yet
    // the label keeps the one it had on opening.
    platform::testing::setCloudSvrProxyAvailable(false);
    auto panel = openPanel();
    platform::testing::accountSdk()->changeUserInfo(QStringLiteral("Renamed"), QString());
    EXPECT_EQ(bySpyName<KLiteLabel>(panel.get(), QStringLiteral("KUserInfoWidget_nameInfo"))->text(),
              QStringLiteral("Nick"));
}

TEST_F(UserInfoPanel, PopupKeepsInsideTheOwnersRightEdge)
{
    auto panel = openPanel();
    panel->setFixedWidth(300);
    const QMargins m = panel->boxShadow()->shadowMargins();
    // popupAt takes the shadow margins off the given point, so adding them here gives plain
    // numbers. The wish is x = 900, but 900 + 300 would pass the owner's edge at 1000, so the
    // panel moves to 700. The y value of 58 is the 50 asked for plus a gap of 8.
    panel->popupAt(QPoint(900 + m.left(), 50 + m.top()));
    EXPECT_EQ(panel->pos(), QPoint(700, 58));
    // 100 + 300 stays inside the owner, so x is kept as asked.
    panel->popupAt(QPoint(100 + m.left(), 50 + m.top()));
    EXPECT_EQ(panel->pos(), QPoint(100, 58));
}

TEST_F(UserInfoPanel, LeavingOrCursorOutsideHidesIt)
{
    auto panel = openPanel();
    panel->popupAt(QPoint(100, 100));
    // With the cursor over the panel the check must do nothing; only after it has moved away does
    // the same call hide and park the panel.
    QCursor::setPos(panel->mapToGlobal(panel->rect().center()));
    panel->hideIfCursorOutside();
    EXPECT_TRUE(panel->isVisible());
    QCursor::setPos(QPoint(900, 550));
    panel->hideIfCursorOutside();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->pos(), QPoint(-1000, -1000));
}

TEST_F(UserInfoPanel, FrameAndSeparatorPaintTheirColours)
{
    auto panel = openPanel();
    apply(*panel, fullConfig());
    // The panel has not been popped up, so it is given its natural size before it is rendered.
    panel->resize(panel->sizeHint());
    const QImage image = testsupport::renderedImage(*panel);
    const QRect client = panel->boxShadow()->caculateClientRect(panel->rect());
    // 8 pixels in from the left edge and at half height, a point clear of the border where the
    // plain fill shows.
    EXPECT_EQ(image.pixel(client.left() + 8, client.center().y()), qRgb(255, 255, 255));
    const QRgb edge = image.pixel(client.center().x(), client.top());
    EXPECT_LT(qRed(edge), 250);                      // the border is darker than the fill
    EXPECT_EQ(qAlpha(image.pixel(0, 0)) < 60, true); // shadow margin: mostly clear

    // The separator fades out towards both ends: at 10 and 90 of 100 pixels it is fully
    // transparent, and the full colour is reached in the middle.
    KUserPanelSeperator separator;
    separator.resize(100, 1);
    const QImage line = testsupport::renderedImage(separator);
    EXPECT_EQ(qAlpha(line.pixel(10, 0)), 0);
    EXPECT_EQ(qAlpha(line.pixel(90, 0)), 0);
    EXPECT_EQ(line.pixel(50, 0), QColor(QStringLiteral("#E4E6EBFF")).rgba());
}

// The host's skin: in either, the strip's "Please Login" stands out of the host's title bar; in the dark
// one the panel is dark with light texts.
TEST_F(UserInfoPanel, EitherSkinKeepsTheStripAndThePanelReadable)
{
    struct Case
    {
        const char* name;
        bool dark;
        QColor bar; // the host's title bar
    };
    const Case cases[] = {{"light", false, QColor(0xF3, 0xF4, 0xF7)},
                          {"dark", true, QColor(0x2B, 0x2D, 0x31)}};
    // Signed out, so that the strip shows its login prompt instead of a user.
    platform::testing::setSignedInUser(QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::setDarkSkin(c.dark);
        KUserAvatarWidget avatar;
        avatar.applyThemeClass(QStringLiteral("KAppTitleBar_Avatar"));
        avatar.init(kFunctionId);
        QImage image(avatar.size(), QImage::Format_RGB32);
        image.fill(c.bar);
        // Without DrawWindowBackground the widget does not paint its own background, so the text
        // lies on the title bar colour filled in above, as it does in the host.
        avatar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int contrast = 0; // the text's strongest stroke, right of the login icon
        for (int x = avatar.width() / 2; x < avatar.width(); ++x) {
            for (int y = 0; y < avatar.height(); ++y)
                contrast = qMax(contrast, qAbs(qGray(image.pixel(x, y)) - qGray(c.bar.rgb())));
        }
        // The light bar has a grey value of 244, so some stroke must be darker than 124; the dark
        // bar has 44, so some stroke must be lighter than 164. Text in one fixed colour close to
        // either bar fails.
        EXPECT_GT(contrast, 120);
    }

    // The dark skin is still active because the dark case runs last in the loop. The checks below
    // rely on that order.
    signIn(QStringLiteral("u1"), QStringLiteral("Nick"));
    auto panel = openPanel();
    apply(*panel, fullConfig());
    panel->resize(panel->sizeHint());
    const QImage image = testsupport::renderedImage(*panel);
    const QRect client = panel->boxShadow()->caculateClientRect(panel->rect());
    EXPECT_LT(qGray(image.pixel(client.left() + 8, client.center().y())), 80);
    const QColor separator = KDrawHelper::getColorFromTheme(QStringLiteral("KUserInfoPanelSeparator"),
                                                            QLatin1String(KDrawHelper::Prop_Background));
    EXPECT_LT(qGray(separator.rgb()), 100);
    for (const char* themeClass : {"KUserInfoWidget_Name", "KAppTitleBar_GeneralBtn"}) {
        SCOPED_TRACE(themeClass);
        const QColor text = KDrawHelper::getColorFromTheme(QLatin1String(themeClass),
                                                           QLatin1String(KDrawHelper::Prop_TextColor));
        ASSERT_TRUE(text.isValid());
        EXPECT_GT(qGray(text.rgb()), 180);
    }
    // Reset only after the last theme colour has been read, since those lookups depend on the dark
    // skin.
    platform::testing::resetSkinControls();
}

TEST_F(UserInfoPanel, FrameImageGoesToTheRoundAvatar)
{
    auto panel = openPanel();
    KUserAvatarButton* avatar = panel->userInfoWidget()->avatar();
    QImage frame(10, 10, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    panel->setAvatarFrameImage(frame);
    EXPECT_TRUE(avatar->hasFrame);
    // A null image takes the frame away by clearing the flag, while the previous picture stays in
    // frameImage. Whether a frame is shown must therefore be read from hasFrame, not from the
    // image being null.
    panel->setAvatarFrameImage(QImage());
    EXPECT_FALSE(avatar->hasFrame);
    EXPECT_FALSE(avatar->frameImage.isNull());
}
