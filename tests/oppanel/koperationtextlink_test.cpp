// The text link: its action and error lines, its shortened labels, the icon
// chosen by the skin, clicks that close it, and the text-link tip's answer.

#include "paneltest.h"

#include "ambrel/tipresult.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/koperationtextlink.h"
#include "oppanel/wrappers/koperationtextlinkwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "host/kcoreapplication.h"
#include "testing/processtesting.h"
#include "testing/skintesting.h"
#include "testing/widgettesting.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteclickablelabel.h"
#include "vmolite/widgets/klitestyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

using Values = QMap<QString, QString>;

// The skin test compares rendered pixels, so both names must load as icons and their images must
// differ; otherwise a wrong choice would go unseen.
const char kLight[] = "vip_crown";
const char kDark[] = "arrow_right";

// Builds a configuration that yields a working link, so each test states only what it changes. An
// empty `items` means the two default labels, so this parameter cannot ask for an empty
// content_list.
QJsonObject linkObject(const QJsonObject& more = {}, const QJsonArray& items = {})
{
    QJsonObject object{
        {"style", "common"},
        {"attach_action", "h5_link"},
        {"h5_link", QJsonObject{{"link", "https://www.example.com/templates?from=link"}}},
        {"common",
         QJsonObject{{"icon", kLight},
                     {"icon_darkback", kDark},
                     {"sub_material_btn_config", QJsonObject{{"text", "Open gallery"}}},
                     {"content_list", items.isEmpty() ? QJsonArray{QJsonObject{{"text", "Start faster"}},
                                                                   QJsonObject{{"text", "with templates"}}}
                                                      : items}}}};
    // Replacement works on whole top-level keys, with no deep merge: {"h5_link", 3} turns the
    // object into a number, and a new "common" drops the default icons, button text and labels
    // together.
    for (auto it = more.begin(); it != more.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Looks through all descendants, but not `root` itself, for the dynamic property "qtspyName", not
// the object name. The first match wins and no match gives null, so a changed name in the widget
// shows up as a null pointer here.
template <typename T> T* named(QWidget* root, const QString& name)
{
    for (T* widget : root->findChildren<T*>()) {
        if (widget->property("qtspyName").toString() == name)
            return widget;
    }
    return nullptr;
}

// QIcon has no equality operator, so both are rendered at 16 and their pixels compared. Two null
// icons count as different, or a pair of failed loads would pass as a match.
bool sameIcon(const QIcon& a, const QIcon& b)
{
    return !a.isNull() && !b.isNull() && a.pixmap(16).toImage() == b.pixmap(16).toImage();
}

// Each test gets a visible host and recorded instead of real process starts. Links are children of
// the host; a click makes them delete themselves, and tests that don't click delete them by hand.
class TextLinkTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // QSignalSpy can only store arguments whose type is known to the meta-object system. The
        // name is spelled without a blank because that is how Qt normalizes the type in a signal's
        // signature.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        // With starting disabled, a click launches nothing, yet the attempt still lands in
        // recordedProcessStarts(), which the tests read.
        pt::setProcessStartEnabled(false);
        oppanel::TessaroMgr::instance();
        // A child widget only becomes visible once its parent is, so the host must be shown before
        // links are shown and clicked.
        m_host->show();
    }

    // The result of updateWithConfig is dropped on purpose here: callers also pass objects with a
    // broken action and still need the widget to click on.
    KOperationTextLink* make(const QJsonObject& object)
    {
        auto* link = new KOperationTextLink(m_host.get());
        link->setTipTexts("src", "app", "Templates");
        link->updateWithConfig(object);
        link->show();
        return link;
    }
};

// Separates three outcomes: the link is built, the click reports a page jump, and the browser
// starts. The "file:" address shows why: it is reported as "gotoh5" and logs no expected error,
// yet starts nothing.
TEST_F(TextLinkTest, TheActionOpensOnlyAValidWebLinkAndTheClickAlwaysAnswers)
{
    const struct
    {
        const char* name;
        QJsonObject more;
        const char* log; // nullptr: no error line
        bool opens;      // the page browser starts
        bool gotoH5;     // the click reports the page jump
    } cases[] = {
        {"page link", {}, nullptr, true, true},
        {"empty link", {{"h5_link", QJsonObject{{"link", ""}}}}, "h5 link config is invalid", false, false},
        {"no link object", {{"h5_link", 3}}, "h5 link config is invalid", false, false},
        {"other case", {{"attach_action", "H5_LINK"}}, "unknow wnd type", false, false},
        {"not a web address",
         {{"h5_link", QJsonObject{{"link", "file:///etc/passwd"}}}},
         nullptr,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the recorded starts outlive a single case, so without clearing them an
        // earlier case's error line or start could satisfy this one.
        clearCapturedLog();
        pt::clearRecordedProcessStarts();
        QPointer<KOperationTextLink> link = make(linkObject(c.more));
        if (c.log) {
            // The pattern accepts any method beginning with "parse" and any line number, for
            // example "KOperationTextLink::parseX[12]: unknow wnd type". The text is escaped so
            // that it matches literally.
            bool found = false;
            for (const QString& line : capturedLogTexts())
                found = found || QRegularExpression(QString("KOperationTextLink::parse\\w+\\[\\d+\\]: %1")
                                                        .arg(QRegularExpression::escape(c.log)))
                                     .match(line)
                                     .hasMatch();
            EXPECT_TRUE(found) << "\"%1[%2]: %3\" with the function, its line and the text";
        }
        // Both signals write to one list, which proves their order as well as their values: the
        // click report must come before the answer. The lambdas hold it by reference, so it has to
        // outlive the link.
        QList<QString> order;
        QObject::connect(link.data(), &KOperationTextLink::optionClicked, [&](const Values& values, bool op) {
            order << QString("click %1 %2").arg(values.value("jump_mode")).arg(op);
        });
        QObject::connect(link.data(), &KOperationTextLink::responsed,
                         [&](int result) { order << QString::number(result); });
        QTest::mouseClick(named<KLiteButton>(link, "KOperationTextLink_iconButton"), Qt::LeftButton);
        // For the page link this is "click gotoh5 1", then "1". Without a jump mode the first
        // entry is "click  1" with two blanks, since the empty value still takes its place.
        EXPECT_EQ(order, (QList<QString>{QString("click %1 1").arg(c.gotoH5 ? "gotoh5" : ""), "1"}));
        const QList<pt::ProcessStart> starts = pt::recordedProcessStarts();
        // Must be an ASSERT, because first() below may not be called on an empty list.
        ASSERT_EQ(starts.size(), c.opens ? 1 : 0);
        if (c.opens) {
            // The address travels as Base64 text after the "?", so its own "?" and "=" cannot be
            // mistaken for parts of the plugin address.
            EXPECT_EQ(
                starts.first().arguments,
                (QStringList{"/kestrune",
                             "plugin://pageBrowser?" +
                                 QString::fromLatin1(
                                     QByteArray("https://www.example.com/templates?from=link").toBase64()),
                             "/:showtofront"}));
        }
        // The deletion is deferred, so the link is still there when the click returns and only
        // goes once posted events are delivered.
        drainPostedEvents();
        EXPECT_TRUE(link.isNull()) << "a click closes and deletes the link";
    }
}

TEST_F(TextLinkTest, EveryLabelRunsTheSameActionAsTheIcon)
{
    // All three items have hover but only the first two ask for an underline. Expected for mode
    // and underline: item 0 true and true, item 1 false and true, item 2 false and false.
    const QJsonArray items{QJsonObject{{"text", "one"}, {"with_hover", true}, {"with_underline", true}},
                           QJsonObject{{"text", "two"}, {"with_hover", true}, {"with_underline", true}},
                           QJsonObject{{"text", "three"}, {"with_hover", true}}};
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        pt::clearRecordedProcessStarts();
        // A fresh link for each label is needed, since clicking one label closes the whole link.
        QPointer<KOperationTextLink> link = make(linkObject({}, items));
        auto* label = named<KLiteClickableLabel>(link, QString("KOperationTextLink_label_%1").arg(i));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->underlineMode(), i == 0) << "only the first hover item gets the underline mode";
        EXPECT_EQ(label->underline(), i < 2);
        QSignalSpy responsed(link.data(), &KOperationTextLink::responsed);
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(responsed.count(), 1);
        EXPECT_EQ(pt::recordedProcessStarts().size(), 1);
        drainPostedEvents();
        EXPECT_TRUE(link.isNull());
    }

    // This "common" replaces the default one, leaving a link with no icon names and a single
    // label. Closing must report only "click_btn" with a false flag and answer 2, whatever
    // "opaction" holds.
    QPointer<KOperationTextLink> link = make(linkObject(
        {{"common", QJsonObject{{"sub_material_btn_config", QJsonObject{{"text", "x"}, {"opaction", 3}}},
                                {"content_list", QJsonArray{QJsonObject{{"text", "a"}}}}}}}));
    QSignalSpy responsed(link.data(), &KOperationTextLink::responsed);
    QSignalSpy clicked(link.data(), &KOperationTextLink::optionClicked);
    QTest::mouseClick(named<KLiteButton>(link, "KOperationTextLink_button_close"), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(0).value<Values>(), (Values{{"click_btn", "close"}}));
    EXPECT_FALSE(clicked.first().at(1).toBool());
    EXPECT_EQ(responsed.first().at(0).toInt(), 2);
    drainPostedEvents();
    EXPECT_TRUE(link.isNull());
}

// Runs the layout test once per scale factor. The factor is global state, so it is reset in
// TearDown, which also runs after a failed ASSERT and keeps later tests at 1.0.
class TextLinkScaled : public TextLinkTest, public ::testing::WithParamInterface<double>
{
protected:
    void TearDown() override
    {
        pt::setDpiScaleFactor(1.0);
        TextLinkTest::TearDown();
    }
};

TEST_P(TextLinkScaled, LongLabelsAreLaidOutOnSixteenCharactersAndShownElided)
{
    pt::setDpiScaleFactor(GetParam());
    const QString longText = "Twenty characters!!!";
    ASSERT_EQ(longText.size(), 20);
    // Texts of up to sixteen characters, whatever fraction of a pixel their width ends in.
    const QStringList fitting{"short", "Start with ", "free templates", "New backup offer"};
    QJsonArray items{QJsonObject{{"text", longText}}};
    for (const QString& text : fitting)
        items.append(QJsonObject{{"text", text}});
    KOperationTextLink* link = make(linkObject({}, items));
    auto* elided = named<KLiteClickableLabel>(link, "KOperationTextLink_label_0");
    ASSERT_TRUE(elided);
    const QFontMetricsF metrics(elided->font());
    EXPECT_EQ(elided->size(),
              QSize(qCeil(metrics.horizontalAdvance(longText.left(16))), KLiteStyle::dpiScaled(20)));
    EXPECT_NE(elided->displayedText(), longText);
    EXPECT_EQ(elided->toolTip(), longText);
    for (int i = 0; i < fitting.size(); ++i) {
        auto* plain =
            named<KLiteClickableLabel>(link, QStringLiteral("KOperationTextLink_label_%1").arg(i + 1));
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->displayedText(), fitting.at(i)) << "cut";
        EXPECT_TRUE(plain->toolTip().isEmpty());
    }
    auto* icon = named<KLiteButton>(link, "KOperationTextLink_iconButton");
    EXPECT_EQ(icon->size(), QSize(KLiteStyle::dpiScaled(16), KLiteStyle::dpiScaled(16)));
    auto* close = named<KLiteButton>(link, "KOperationTextLink_button_close");
    EXPECT_EQ(close->size(), QSize(KLiteStyle::dpiScaled(20), KLiteStyle::dpiScaled(20)));
    EXPECT_EQ(close->iconSize(), QSize(KLiteStyle::dpiScaled(14), KLiteStyle::dpiScaled(14)));
    EXPECT_EQ(close->themeClass(), "KOperationButton_TextLink_Close");
    delete link;
}

// The test framework requires unique names made of letters, digits and underscores, hence no
// "1.0".
INSTANTIATE_TEST_SUITE_P(Scales, TextLinkScaled, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // Every value other than 1.0 is named "Scale2", so a third scale
                             // needs its own branch here or the names collide.
                             return info.param == 1.0 ? std::string("Scale1") : std::string("Scale2");
                         });

TEST_F(TextLinkTest, TheIconFollowsTheSkin)
{
    const struct
    {
        const char* name;
        const char* light;
        const char* dark;
        bool darkSkin;
        const char* shown; // nullptr: hidden
    } cases[] = {
        {"light skin", kLight, kDark, false, kLight},
        {"dark skin", kLight, kDark, true, kDark},
        {"dark skin without a dark icon", kLight, "", true, kLight},
        {"no icons", "", "", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the link is built, because the loop checks the icon picked at configuration
        // time; the change on a living link is checked after it.
        pt::setDarkSkin(c.darkSkin);
        QJsonObject object = linkObject();
        // toObject() returns a copy, so the edited "common" must be inserted back to take effect.
        QJsonObject common = object.value("common").toObject();
        common.insert("icon", c.light);
        common.insert("icon_darkback", c.dark);
        object.insert("common", common);
        KOperationTextLink* link = make(object);
        auto* icon = named<KLiteButton>(link, "KOperationTextLink_iconButton");
        // isHidden() tells whether the button itself was hidden, while isVisible() would also be
        // false for a hidden parent.
        if (c.shown)
            EXPECT_TRUE(sameIcon(icon->icon(), KDrawHelper::loadIcon(c.shown)));
        else
            EXPECT_TRUE(icon->isHidden());
        delete link;
    }

    pt::setDarkSkin(false);
    KOperationTextLink* link = make(linkObject());
    EXPECT_TRUE(link->updateWithConfig(linkObject())) << "a second configuration is taken";
    auto* icon = named<KLiteButton>(link, "KOperationTextLink_iconButton");
    // The skin state changes before the signal goes out, so a handler that asks for the current
    // skin already gets the new one. The test ends on the light skin again.
    pt::setDarkSkin(true);
    Q_EMIT KCoreApplication::instance()->notifyAppSkinChange("dark");
    EXPECT_TRUE(sameIcon(icon->icon(), KDrawHelper::loadIcon(kDark)));
    pt::setDarkSkin(false);
    Q_EMIT KCoreApplication::instance()->notifyAppSkinChange("light");
    EXPECT_TRUE(sameIcon(icon->icon(), KDrawHelper::loadIcon(kLight)));
    delete link;
}

TEST_F(TextLinkTest, ARefusedTextBuildsNothing)
{
    // Built without make(), because the answer is emitted inside updateWithConfig and the spy must
    // already be connected. No events are processed before the checks, so the refusal has to be
    // immediate and leave no child widgets behind.
    auto* link = new KOperationTextLink(m_host.get());
    QSignalSpy responsed(link, &KOperationTextLink::responsed);
    EXPECT_FALSE(link->updateWithConfig(linkObject({}, QJsonArray{QJsonObject{{"text", "${MISSING}"}}})));
    ASSERT_EQ(responsed.count(), 1);
    EXPECT_EQ(responsed.first().at(0).toInt(), oppanel::TipResultInvalidConfig);
    EXPECT_TRUE(link->findChildren<QWidget*>().isEmpty());
    delete link;
}

// Drives the link through the whole tip path, from proxy to wrapper to widget, instead of creating
// it directly.
class TextLinkTip : public TextLinkTest
{
protected:
    KOperationTipProxy* proxyFor(TipAnswers& answers, const QJsonObject& object,
                                 std::function<void(QWidget*)> widgetFunction = {})
    {
        oppanel::IOperationTipProxy* made = nullptr;
        oppanel::TessaroMgr::instance()->createTipProxy(m_host.get(), &made);
        auto* proxy = qobject_cast<KOperationTipProxy*>(made);
        oppanel::TipInfo info = answers.tip("TL001", oppanel::TipTypeTextLink);
        info.parent = m_host.get();
        proxy->setTipInfo(info);
        // The function is stored in the proxy's tip data, so it goes in after setTipInfo and
        // before show() and the response, which lead to the widget's delivery.
        if (widgetFunction)
            proxy->tipData()->widgetFunction = widgetFunction;
        proxy->show();
        // Hands the proxy its answer directly, so no request has to complete. The entry carries
        // the tip's own code, and the configuration sits under the key named by "type".
        proxy->getNorvaneDataResponse(
            NorVaneStatus::Success,
            {QJsonObject{{"channel_code", "TL001"}, {"type", "text_link"}, {"text_link", object}}});
        return proxy;
    }
};

TEST_F(TextLinkTip, TheLinkAnswersOnceAndReportsItsStyle)
{
    TipAnswers answers;
    KOperationTipProxy* proxy = proxyFor(answers, linkObject());
    auto* wrapper = qobject_cast<KOperationTextLinkWrapper*>(proxy->wrapper());
    ASSERT_TRUE(wrapper);
    QPointer<KOperationTextLink> link = wrapper->textLink();
    ASSERT_TRUE(link);
    EXPECT_TRUE(wrapper->isShowing());
    EXPECT_EQ(link->parentWidget(), m_host.get());
    QTest::mouseClick(named<KLiteClickableLabel>(link, "KOperationTextLink_label_1"), Qt::LeftButton);
    // The second round picks up events that handlers may have posted during the first, so a late
    // second answer would show up in the results.
    drainPostedEvents();
    drainPostedEvents();
    EXPECT_EQ(answers.results(), QList<int>{1});
    EXPECT_TRUE(link.isNull());
    const QList<CapturedEvent> clicks = eventsWith(m_events.events(), "vas_module_win", "action", "click");
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(fieldValue(clicks.first(), "jump_mode"), "gotoh5");
    // The reported style is "textlink_" followed by the "style" value of the configuration, here
    // "common".
    EXPECT_EQ(fieldValue(clicks.first(), "win_style"), "textlink_common");
}

// Empty, unknown and refused configurations must all end the same way: one invalid-config answer
// and no widget delivered. A null `log` means that no particular line is checked.
TEST_F(TextLinkTip, ConfigurationsThatMakeNoLinkEndTheTip)
{
    const struct
    {
        const char* name;
        QJsonObject object;
        const char* log;
    } cases[] = {
        {"empty", QJsonObject(), "config is empty"},
        {"other style", QJsonObject{{"style", "rich"}}, "unkown toast style"},
        {"refused text", linkObject({}, QJsonArray{QJsonObject{{"text", "${MISSING}"}}}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLog();
        TipAnswers answers;
        int delivered = 0;
        KOperationTipProxy* proxy = proxyFor(answers, c.object, [&](QWidget*) { ++delivered; });
        drainPostedEvents();
        EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultInvalidConfig});
        EXPECT_EQ(delivered, 0) << "no widget is handed over without a built link";
        if (c.log)
            EXPECT_TRUE(logContains(c.log));
        // The proxy's widget function refers to `delivered`, a local of this loop, so the proxy is
        // deleted before that variable goes out of scope.
        delete proxy;
    }
}

} // namespace
