// The toast and its arrow pop-up: reading, building at both scales, position,
// clicks and automatic close, the hover text and picture, and the toast tip's
// single answer through the proxy.

#include "paneltest.h"

#include "ambrel/tipresult.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/karrowouterdlg.h"
#include "oppanel/widgets/koperationtoast.h"
#include "oppanel/wrappers/koperationtoastwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"

#include "qlx/dirs.h"
#include "testing/processtesting.h"
#include "testing/widgettesting.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kliteboxshadow.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteclickablelabel.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/kmovielabel.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMovie>
#include <QNetworkReply>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

using Values = QMap<QString, QString>;

// Builds one content_list entry. The members of more go in last, so a style or text given there
// replaces the default.
QJsonObject item(const QString& text, const QJsonObject& more = {})
{
    QJsonObject object{{"text", text}, {"style", "KLiteLabel_Toast"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// A whole toast style with the common icon. The default button has no opaction, so a click on it
// gives result 1.
QJsonObject styleObject(const QJsonArray& items, const QJsonObject& button = {{"text", "Renew"}})
{
    return QJsonObject{{"icon", "vip_crown"}, {"sub_material_btn_config", button}, {"content_list", items}};
}

// Encodes a real PNG in memory for the download tests. The default width of 400 is more than the
// pop-up's picture box takes, which forces a reduction.
QByteArray pngBytes(const QSize& size = QSize(400, 200))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks a descendant up by its qtspyName property, not by its object name. The first match wins,
// and null means none. findChildren() accepts subclasses, so asking for a KLiteLabel also finds a
// KLiteClickableLabel.
template <typename T> T* named(QWidget* root, const QString& name)
{
    for (T* widget : root->findChildren<T*>()) {
        if (widget->property("qtspyName").toString() == name)
            return widget;
    }
    return nullptr;
}

// A hover text provider with a fixed answer.
class FixedGetter : public oppanel::IToolTipGetter
{
public:
    FixedGetter(const QString& tip, bool collect)
        : m_tip(tip)
        , m_collect(collect)
    {}
    QString getToolTip() override { return m_tip; }
    bool isCollectOnHover() override { return m_collect; }

private:
    QString m_tip;
    bool m_collect;
};

// Fixture for the toast, and the base of the pop-up and toast tip fixtures. It provides a visible
// host with room for a toast, and a hover text getter that asks for hover reports.
class ToastTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // QSignalSpy finds the type of a signal's argument by its name. Unregistered, the map in
        // optionClicked could not be recorded.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        // A click on the operation button could otherwise start a process from within the test.
        pt::setProcessStartEnabled(false);
        oppanel::TessaroMgr::instance(); // its resources: the close icon, the loading animation
        // A toast hides itself over a parent narrower than itself, so the host has to be wide
        // enough and shown before any toast is.
        m_host->resize(700, 300);
        m_host->show();
    }

    void TearDown() override
    {
        // The factor applies to the whole process, so a scaled test must not leave it behind for
        // the next one.
        pt::setDpiScaleFactor(1.0);
        PanelTest::TearDown();
    }

    // Everything updateWithConfig() may need is set before it: the texts that stand in for marks
    // such as ${TIP_FUNC_NAME}, the parameters and the getter. The default duration of -1 means no
    // automatic close. The toast is the host's child, and a test deletes it when it must not live
    // longer.
    KOperationToast* make(const QJsonObject& style, int duration = -1, const QVariantMap& params = {})
    {
        auto* toast = new KOperationToast(m_host.get(), duration);
        toast->setToolTipGetter(m_getter);
        toast->setTipTexts("src", "app", "Export PDF");
        toast->setTipParams(params);
        toast->updateWithConfig(style);
        return toast;
    }

    // A test may put another getter here, which then applies to the toasts that make() builds
    // afterwards.
    QSharedPointer<oppanel::IToolTipGetter> m_getter =
        QSharedPointer<FixedGetter>::create(QStringLiteral("Export PDF is a member feature"), true);
};

TEST_F(ToastTest, StyleObjectsAreReadMemberByMemberWithTheirTypes)
{
    // Six entries: one complete, three to be skipped, one whose members have the wrong types, and
    // one with only a text.
    const QJsonObject style{
        {"icon", "vip_crown"},
        {"online_icon", "https://cdn.example.com/i.png"},
        {"sub_material_btn_config", QJsonObject{{"text", "Go"}, {"opaction", 3}}},
        {"content_list",
         QJsonArray{QJsonObject{{"text", "a"},
                                {"style", "S"},
                                {"with_hover", true},
                                {"with_underline", true},
                                {"tooltips", "t"},
                                {"hoverImage", "https://x/p.png"}},
                    QJsonObject(), 7, "text",
                    QJsonObject{{"text", 5}, {"with_hover", "yes"}, {"tooltips", QJsonArray{}}},
                    QJsonObject{{"text", "b"}}}}};
    const ToastConfig config = ToastConfig::fromJson(style);
    EXPECT_EQ(config.icon, "vip_crown");
    EXPECT_EQ(config.onlineIcon, "https://cdn.example.com/i.png");
    EXPECT_EQ(config.button.text, "Go");
    EXPECT_EQ(config.button.opaction, 3);
    ASSERT_EQ(config.items.size(), 3) << "an empty object and values that are not objects are skipped";
    EXPECT_EQ(config.items[0].style, "S");
    EXPECT_TRUE(config.items[0].withHover);
    EXPECT_TRUE(config.items[0].withUnderline);
    EXPECT_EQ(config.items[0].hoverImage, "https://x/p.png");
    // A member of the wrong type falls back to its default, while the entry itself stays in the
    // list.
    EXPECT_TRUE(config.items[1].text.isEmpty()) << "a number is not a text";
    EXPECT_FALSE(config.items[1].withHover) << "a text is not a flag";
    EXPECT_EQ(config.items[2].text, "b");
    // A content_list that is not an array reads as an empty one.
    EXPECT_EQ(ToastConfig::fromJson(QJsonObject{{"content_list", "x"}}).items.size(), 0);
    // The second argument names the member to read the online icon from, in place of online_icon.
    EXPECT_EQ(ToastConfig::fromJson(QJsonObject{{"icon_darkback", "d"}}, "icon_darkback").onlineIcon, "d");
}

TEST_F(ToastTest, ARefusedTextAnswersBeforeAnythingIsBuilt)
{
    // Each row puts a name without a value in another place: the button, the second item, and an
    // item's tooltips.
    const struct
    {
        const char* name;
        QJsonObject style;
    } cases[] = {
        {"button", styleObject({item("fine")}, {{"text", "Go ${UNKNOWN}"}})},
        {"text", styleObject({item("fine"), item("${UNKNOWN}")})},
        {"tooltips", styleObject({item("fine", {{"tooltips", "${UNKNOWN}"}})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand and not with make(), because the spy has to be in place before
        // updateWithConfig() answers.
        auto* toast = new KOperationToast(m_host.get(), -1);
        QSignalSpy responsed(toast, &KOperationToast::responsed);
        EXPECT_FALSE(toast->updateWithConfig(c.style));
        ASSERT_EQ(responsed.count(), 1);
        EXPECT_EQ(responsed.first().at(0).toInt(), oppanel::TipResultInvalidConfig);
        // The rows contain an item that is fine, yet no child exists: all texts are checked before
        // the first widget is made.
        EXPECT_TRUE(toast->findChildren<QWidget*>().isEmpty());
        delete toast;
    }
    // The counterpart: setTipTexts() gave this name a value, so the mark is replaced and the toast
    // is accepted.
    KOperationToast* toast = make(styleObject({item("${TIP_FUNC_NAME} needs a member")}));
    EXPECT_EQ(toast->config().items[0].text, "Export PDF needs a member");
}

// Joins the toast fixture with a scale factor, which each test reads through GetParam().
class ToastScaled : public ToastTest, public ::testing::WithParamInterface<double>
{
};

TEST_P(ToastScaled, ContentIsBuiltOnceWithItsNamesClassesAndSizes)
{
    // Set before make(), because the sizes are worked out while the toast is being built.
    pt::setDpiScaleFactor(GetParam());
    // The expected lengths go through the same scaling as the toast's own, so the numbers below
    // are the unscaled ones.
    const auto s = [](int length) { return KLiteStyle::dpiScaled(length); };
    const QJsonArray items{item("Your membership ends soon"),
                           item("details", {{"with_hover", true}, {"with_underline", true}}),
                           item("more", {{"with_hover", true}})};
    // The button asks for a class that the theme does not have, to bring out the fallback checked
    // further down.
    KOperationToast* toast = make(styleObject(items, {{"text", "Renew"}, {"style", "NoSuchClass"}}));

    auto* icon = named<KLiteButton>(toast, "KOperationToast_vipButton");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(s(16), s(16)));
    EXPECT_FALSE(icon->icon().isNull()) << "the common icon by name";
    for (int i = 0; i < items.size(); ++i) {
        auto* label = named<KLiteLabel>(toast, QString("KOperationToast_label_%1").arg(i));
        ASSERT_TRUE(label) << i;
        const QString text = items[i].toObject().value("text").toString();
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->themeClass(), "KLiteLabel_Toast");
        // The width is that of the text in the label's own font, with nothing added, so the font
        // has to be read from the finished label.
        EXPECT_EQ(label->size(), QSize(QFontMetrics(label->font()).horizontalAdvance(text), s(36)));
    }
    // Found through its base class first, so that a plain label in this place fails the cast and
    // not the search.
    auto* hover = qobject_cast<KLiteClickableLabel*>(named<KLiteLabel>(toast, "KOperationToast_label_1"));
    ASSERT_TRUE(hover) << "the first hover item is clickable";
    EXPECT_TRUE(hover->underlineMode());
    EXPECT_FALSE(qobject_cast<KLiteClickableLabel*>(named<KLiteLabel>(toast, "KOperationToast_label_2")))
        << "only the first hover item becomes the hover label";

    auto* op = named<KLiteButton>(toast, "KOperationToast_button_vip");
    ASSERT_TRUE(op);
    EXPECT_EQ(op->text(), "Renew");
    EXPECT_EQ(op->themeClass(), "KLiteButton_Text_Vip") << "a class the theme lacks falls back";
    auto* close = named<KLiteButton>(toast, "KOperationToast_button_close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->size(), QSize(s(24), s(24)));
    EXPECT_EQ(close->iconSize(), QSize(s(16), s(16)));
    EXPECT_EQ(close->themeClass(), "KOperationButton_Close");
    EXPECT_FALSE(close->icon().isNull());

    // The shadow's margins count once: the box holds the labels with 4 above and below.
    const KLiteBoxShadow shadow(nullptr, 0, s(2), s(8), QColor(0, 0, 0, 33), 0);
    // The toast's rectangle includes room for the shadow. Without those margins it is the visible
    // box, and the distances below are measured from that.
    const QRect box = QRect(QPoint(0, 0), toast->size()).marginsRemoved(shadow.shadowMargins());
    const QRect first = named<KLiteLabel>(toast, "KOperationToast_label_0")->geometry();
    // 4 above, a label of 36 and 4 below make a box 44 high at scale 1.
    EXPECT_EQ(first.top() - box.top(), s(4));
    // Both bottoms are QRect's inclusive ones, so their difference needs no correction by one.
    EXPECT_EQ(box.bottom() - first.bottom(), s(4));
    EXPECT_EQ(icon->x() - box.left(), s(16));

    // The second configuration has one item against three here. An equal count afterwards shows
    // that widgets were neither added nor removed.
    const int children = toast->findChildren<QWidget*>().size();
    EXPECT_TRUE(toast->updateWithConfig(styleObject({item("other")})));
    EXPECT_EQ(toast->findChildren<QWidget*>().size(), children) << "built once";
    EXPECT_EQ(toast->config().items.size(), 1) << "the configuration itself is replaced";
    delete toast;
}

// First the position for several offsets, then how the toast reacts while its parent changes
// width.
TEST_P(ToastScaled, SitsCentredBelowTheTopEdgeAndHidesOverANarrowParent)
{
    pt::setDpiScaleFactor(GetParam());
    // An offset that is missing or not a number falls back to 16.
    const struct
    {
        const char* name;
        QVariantMap params;
        int offsetY;
    } cases[] = {
        {"missing", {}, 16},
        {"not a number", {{"offsetY", "x"}}, 16},
        {"forty", {{"offsetY", 40}}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KOperationToast* toast = make(styleObject({item("Short")}), -1, c.params);
        toast->showToast();
        ASSERT_TRUE(toast->isVisible());
        // The half pixel is cut off, not rounded: a toast 301 wide in a host of 700 sits at 199,
        // not 200.
        EXPECT_EQ(toast->x(), int((m_host->width() - toast->width()) * 0.5));
        // The offset is given unscaled and grows with the scale factor like the other lengths.
        EXPECT_EQ(toast->y(), KLiteStyle::dpiScaled(c.offsetY));
        delete toast;
    }

    KOperationToast* toast = make(styleObject({item("Short")}));
    toast->showToast();
    const int width = toast->width();
    // A single pixel too few is enough to hide it.
    m_host->resize(width - 1, 300);
    // Lets the host's new size reach the toast before its state is read.
    QApplication::processEvents();
    EXPECT_FALSE(toast->isVisible()) << "a narrower parent hides it";
    m_host->resize(width + 100, 300);
    QApplication::processEvents();
    EXPECT_TRUE(toast->isVisible()) << "and it comes back when there is room";
    // The host is 100 wider than the toast, so centring leaves 50 on each side.
    EXPECT_EQ(toast->x(), 50);

    toast->hide(); // its tip hides it
    m_host->resize(width + 200, 300);
    QApplication::processEvents();
    EXPECT_FALSE(toast->isVisible()) << "a toast its tip hid stays hidden";
    // The same again through setVisible(). Only a toast hidden for lack of room may come back by
    // itself, so both ways of hiding it on purpose have to be remembered.
    toast->setVisible(true);
    toast->setVisible(false);
    m_host->resize(width + 300, 300);
    QApplication::processEvents();
    EXPECT_FALSE(toast->isVisible());
    delete toast;
}

// Runs each ToastScaled test at both factors. GoogleTest allows only letters, digits and
// underscores in these names, so 1.0 cannot be used as it is and is spelled out.
INSTANTIATE_TEST_SUITE_P(Scales, ToastScaled, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("Scale1") : std::string("Scale2");
                         });

TEST_F(ToastTest, ClicksReportInOrderAndTheOperationButtonKeepsTheToastOpen)
{
    // As the rows show, a positive opaction becomes the result, while a missing or negative one
    // gives 1.
    const struct
    {
        const char* name;
        QJsonObject button;
        int result;
    } cases[] = {{"no opaction", {{"text", "Renew"}}, 1},
                 {"opaction 3", {{"text", "Renew"}, {"opaction", 3}}, 3},
                 {"negative opaction", {{"text", "Renew"}, {"opaction", -5}}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Guarded, so that a toast deleted by its own click shows up as null and not as a dangling
        // pointer.
        QPointer<KOperationToast> toast = make(styleObject({item("a")}, c.button));
        toast->showToast();
        // Both signals write into the same list, which checks their order: the click is reported
        // before the result.
        QList<QString> order;
        QObject::connect(toast.data(), &KOperationToast::optionClicked,
                         [&](const Values& values, bool operation) {
                             order << QString("click %1 %2").arg(values.value("click_btn")).arg(operation);
                         });
        QObject::connect(toast.data(), &KOperationToast::responsed,
                         [&](int result) { order << QString::number(result); });
        QTest::mouseClick(named<KLiteButton>(toast, "KOperationToast_button_vip"), Qt::LeftButton);
        // The flag prints as 1 for the operation button and as 0 for the other ways to end a
        // toast.
        EXPECT_EQ(order, (QList<QString>{"click Renew 1", QString::number(c.result)}));
        // If the click had asked for a deferred deletion, it would happen here.
        drainPostedEvents();
        ASSERT_TRUE(toast) << "the operation button does not close the toast";
        EXPECT_TRUE(toast->isVisible());
        delete toast;
    }

    // With a duration of 5 the timer is running, so the check after the click can show that
    // closing stops it.
    QPointer<KOperationToast> toast = make(styleObject({item("a")}), 5);
    toast->showToast();
    QList<QString> order;
    QObject::connect(toast.data(), &KOperationToast::optionClicked,
                     [&](const Values& values, bool operation) {
                         order << QString("click %1 %2").arg(values.value("click_btn")).arg(operation);
                     });
    QObject::connect(toast.data(), &KOperationToast::responsed,
                     [&](int result) { order << QString::number(result); });
    QTest::mouseClick(named<KLiteButton>(toast, "KOperationToast_button_close"), Qt::LeftButton);
    EXPECT_EQ(order, (QList<QString>{"click close 0", "2"}));
    EXPECT_FALSE(toast->autoCloseTimer()->isActive());
    drainPostedEvents();
    EXPECT_TRUE(toast.isNull()) << "closing deletes it";
}

TEST_F(ToastTest, TheAutomaticCloseRunsOnlyForAPositiveDurationEvenWhenBlocked)
{
    // Zero and negative durations start no timer. The last row is there for the overflow check
    // below.
    const struct
    {
        int duration;
        bool timer;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {3000000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        KOperationToast* toast = make(styleObject({item("a")}), c.duration);
        toast->showToast();
        EXPECT_EQ(toast->autoCloseTimer()->isActive(), c.timer);
        if (c.timer) {
            EXPECT_TRUE(toast->autoCloseTimer()->isSingleShot());
            // 3000000 seconds are 3000000000 ms, more than INT_MAX (2147483647), so the interval
            // stops at INT_MAX. A duration of 1 gives 1000. The comparison is made in 64 bits
            // because the product does not fit an int.
            EXPECT_EQ(toast->autoCloseTimer()->interval(),
                      qint64(c.duration) * 1000 > INT_MAX ? INT_MAX : c.duration * 1000)
                << "a long duration is clamped, not wrapped";
        }
        delete toast;
    }

    QPointer<KOperationToast> toast = make(styleObject({item("a")}), 1);
    // A blocked toast still starts its timer, so its tip comes to an end even though nobody sees
    // it.
    toast->setShowBlocked(true);
    toast->showToast();
    EXPECT_FALSE(toast->isVisible());
    // A real change of size with enough room, which would bring back a toast that was hidden only
    // for lack of it.
    m_host->resize(720, 300);
    QApplication::processEvents();
    EXPECT_FALSE(toast->isVisible()) << "a blocked toast does not come up on a resize";
    QSignalSpy clicked(toast.data(), &KOperationToast::optionClicked);
    QSignalSpy responsed(toast.data(), &KOperationToast::responsed);
    ASSERT_TRUE(toast->autoCloseTimer()->isActive());
    // Fires the timer's signal by name, so the test does not have to wait a second.
    QMetaObject::invokeMethod(toast->autoCloseTimer(), "timeout");
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(0).value<Values>().value("click_btn"), "auto_close");
    EXPECT_FALSE(clicked.first().at(1).toBool());
    // The automatic close has a result of its own, 4, while the close button gives 2.
    EXPECT_EQ(responsed.first().at(0).toInt(), 4);
    drainPostedEvents();
    EXPECT_TRUE(toast.isNull());
}

TEST_F(ToastTest, HoverTextFillsTheTemplateFromTheGetter)
{
    // The getter's text goes in at #{FUNC_NAME}, and the mark with a backslash and an n becomes a
    // line break. Marks are matched with their exact case. An empty template gives the getter's
    // text alone, and without a getter there is no text, whatever the template says.
    const struct
    {
        const char* name;
        const char* tips;
        const char* getter; // nullptr: no getter
        const char* text;
    } cases[] = {
        {"no getter", "anything", nullptr, ""},
        {"empty template", "", "from getter", "from getter"},
        {"marks", "#{FUNC_NAME} is#{\\n}for members", "Export", "Export is\nfor members"},
        {"case matters", "#{func_name}", "Export", "#{func_name}"},
        {"empty result", "#{FUNC_NAME}", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* toast = new KOperationToast(m_host.get(), -1);
        QSharedPointer<oppanel::IToolTipGetter> getter;
        // Without a getter text in the row the pointer stays null, which is not the same as a
        // getter that returns an empty text.
        if (c.getter)
            getter = QSharedPointer<FixedGetter>::create(c.getter, false);
        toast->setToolTipGetter(getter);
        toast->updateWithConfig(styleObject({item("h", {{"with_hover", true}, {"tooltips", c.tips}})}));
        EXPECT_EQ(toast->hoverText(), c.text);
        delete toast;
    }
}

TEST_F(ToastTest, EnteringTheHoverLabelOpensThePopupAndReportsTheHover)
{
    KOperationToast* toast = make(styleObject({item("h", {{"with_hover", true}})}));
    toast->showToast();
    QSignalSpy hovered(toast, &KOperationToast::optionHover);
    auto* label = named<KLiteLabel>(toast, "KOperationToast_label_0");
    // The event is delivered directly to the label, so the real pointer does not have to be over
    // it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label, &enter);
    ASSERT_TRUE(toast->hoverDialog());
    EXPECT_TRUE(toast->hoverDialog()->isVisible());
    EXPECT_EQ(toast->hoverDialog()->label()->text(), "Export PDF is a member feature");
    // As the label's child, the pop-up goes when the label goes.
    EXPECT_EQ(toast->hoverDialog()->parentWidget(), label);
    EXPECT_EQ(hovered.count(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    // A text pop-up closes on the leave event itself. One with a picture first looks where the
    // pointer went.
    EXPECT_FALSE(toast->hoverDialog()->isVisible());

    // No text to show: no pop-up.
    m_getter = QSharedPointer<FixedGetter>::create(QString(), false);
    // make() picks up the getter replaced above. The first toast keeps the one it was given.
    KOperationToast* silent = make(styleObject({item("h", {{"with_hover", true}})}));
    QSignalSpy silentHover(silent, &KOperationToast::optionHover);
    QApplication::sendEvent(named<KLiteLabel>(silent, "KOperationToast_label_0"), &enter);
    // Both ways of showing nothing are accepted: no pop-up object at all, or one that stays
    // hidden.
    EXPECT_TRUE(!silent->hoverDialog() || !silent->hoverDialog()->isVisible());
    EXPECT_EQ(silentHover.count(), 0) << "the getter does not ask for hover reports";

    // Entering the toast sets an override cursor, which in Qt holds for the whole application. The
    // leave has to take it off again, or the arrow would remain everywhere.
    QEvent entered(QEvent::Enter);
    QApplication::sendEvent(toast, &entered);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(toast, &left);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    delete toast;
    delete silent;
}

TEST_F(ToastTest, HoverPicturesAreKeptUnderADigestOfTheirAddress)
{
    const QString folder = QDir(qlx::dirs::officeHome()).filePath("configs/image");
    // Worked out here from the address alone, query included, so pic.png and pic.png?v=2 are kept
    // as two files.
    const auto digest = [](const char* url) {
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(url), QCryptographicHash::Md5).toHex());
    };
    // The suffix comes from the last part of the path. A dot in a folder name, as in a.b/pic, does
    // not count, and a suffix that is too long or holds a space gives way to png.
    const struct
    {
        const char* url;
        const char* suffix;
    } cases[] = {
        {"https://cdn.example.com/a/pic.jpg", "jpg"},
        {"https://cdn.example.com/a/pic", "png"},
        {"https://cdn.example.com/a.b/pic", "png"},
        {"https://cdn.example.com/a/pic.png?v=2", "png"}, // a query never reaches the name
        {"https://cdn.example.com/a/pic.verylong", "png"},
        {"https://cdn.example.com/a/pic.p g", "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(KOperationToast::hoverImageFile(c.url),
                  QDir(folder).filePath(digest(c.url) + "." + c.suffix));
    }
    // Asking for the name also creates the folder, so a download has somewhere to write.
    EXPECT_TRUE(QDir(folder).exists()) << "the folders are made";
}

TEST_F(ToastTest, HoverPictureStatesFollowTheDownload)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.setResponse("/ok.png", LoopbackResponse::answer(200, pngBytes()));
    server.setResponse("/q.png", LoopbackResponse::answer(200, pngBytes()));
    server.setResponse("/junk.png", LoopbackResponse::answer(200, "not a picture"));
    server.setResponse("/empty.png", LoopbackResponse::answer(200));
    // signalled covers both the finished signal and the file on disk, because only an answer that
    // really is a picture gets either. An answer of 200 is not enough: junk and an empty body fail
    // like a missing page.
    const struct
    {
        const char* name;
        QString url;
        int state;
        bool signalled;
    } cases[] = {
        {"ready", server.url("/ok.png").toString(), HoverImageReady, true},
        {"query", server.url("/q.png?size=2").toString(), HoverImageReady, true},
        {"404", server.url("/missing.png").toString(), HoverImageFailed, false},
        {"not a picture", server.url("/junk.png").toString(), HoverImageFailed, false},
        {"empty body", server.url("/empty.png").toString(), HoverImageFailed, false},
        {"not a web address", QUrl::fromLocalFile(m_dir.filePath("x.png")).toString(), HoverImageFailed,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KOperationToast* toast =
            make(styleObject({item("h", {{"with_hover", true}, {"hoverImage", c.url}})}));
        QSignalSpy finished(toast, &KOperationToast::sigDownloadImageFinish);
        // The outcome of the wait is left unchecked, since the state on the next line reports a
        // download that never ended. Rows that fail at once pass straight through.
        waitUntil([&] { return toast->imageState() != HoverImageDownloading; }, 3000);
        EXPECT_EQ(toast->imageState(), c.state);
        EXPECT_EQ(finished.count(), c.signalled ? 1 : 0);
        // A failed download must leave no file behind: a file under this name is taken for the
        // picture the next time.
        EXPECT_EQ(QFile::exists(toast->hoverImagePath()), c.signalled);
        if (c.signalled)
            EXPECT_FALSE(QImage(toast->hoverImagePath()).isNull());
        delete toast;
    }

    // A picture on disk is used without asking the server again.
    const int asked = server.requests("/ok.png").size();
    KOperationToast* cached = make(
        styleObject({item("h", {{"with_hover", true}, {"hoverImage", server.url("/ok.png").toString()}})}));
    // Ready straight after make(), with no event loop run in between, because the file was found
    // on disk.
    EXPECT_EQ(cached->imageState(), HoverImageReady);
    EXPECT_TRUE(cached->findChildren<QNetworkReply*>().isEmpty()) << "nothing asked";
    EXPECT_EQ(server.requests("/ok.png").size(), asked);
    cached->showToast();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(named<KLiteLabel>(cached, "KOperationToast_label_0"), &enter);
    ASSERT_TRUE(cached->hoverDialog());
    const QPixmap* shown = cached->hoverDialog()->label()->pixmap();
    ASSERT_TRUE(shown && !shown->isNull());
    // The box of 320 less 14 leaves 306 at scale 1, so the picture of 400 is reduced.
    EXPECT_EQ(shown->width(), KLiteStyle::dpiScaled(320) - KLiteStyle::dpiScaled(14))
        << "reduced to the box's width";
    delete cached;

    // A toast without a hover picture has nothing to download.
    KOperationToast* plain = make(styleObject({item("a")}));
    // Without an address the state is Failed from the start and not Downloading, so nobody waits
    // for a picture.
    EXPECT_EQ(plain->imageState(), HoverImageFailed);
    delete plain;
}

TEST_F(ToastTest, APictureStillLoadingIsReplacedWhenItArrives)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    LoopbackResponse slow = LoopbackResponse::answer(200, pngBytes(QSize(100, 50)));
    // Holds the picture back long enough for the pointer to enter the label while the download is
    // still running.
    slow.delayMs = 300;
    server.setResponse("/slow.png", slow);
    KOperationToast* toast = make(
        styleObject({item("h", {{"with_hover", true}, {"hoverImage", server.url("/slow.png").toString()}})}));
    toast->showToast();
    ASSERT_EQ(toast->imageState(), HoverImageDownloading);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(named<KLiteLabel>(toast, "KOperationToast_label_0"), &enter);
    // Kept across the download: this same pop-up has to change from the loading text to the
    // picture without another enter event.
    KArrowOuterDlg* popup = toast->hoverDialog();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->label()->text(), "loading...");
    ASSERT_TRUE(popup->loadingMovie());
    EXPECT_TRUE(popup->loadingMovie()->isVisible());
    EXPECT_EQ(popup->loadingMovie()->movieFile(), ":/gif/pdf_sign_loading.gif");
    EXPECT_TRUE(popup->loadingMovie()->currentMovie() && popup->loadingMovie()->currentMovie()->isValid());
    ASSERT_TRUE(waitUntil([&] { return toast->imageState() == HoverImageReady; }, 3000));
    ASSERT_TRUE(popup->label()->pixmap());
    EXPECT_EQ(popup->label()->pixmap()->width(), 100) << "never enlarged";
    EXPECT_FALSE(popup->loadingMovie()->isVisible());
    delete toast;
}

TEST_F(ToastTest, APicturePopupStaysWhileThePointerMovesIntoItAndGoesWhenItLeavesBoth)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.setResponse("/pic.png", LoopbackResponse::answer(200, pngBytes(QSize(100, 50))));
    KOperationToast* toast = make(
        styleObject({item("h", {{"with_hover", true}, {"hoverImage", server.url("/pic.png").toString()}})}));
    toast->showToast();
    ASSERT_TRUE(waitUntil([&] { return toast->imageState() == HoverImageReady; }, 3000));
    // The host gets the focus first, and the test stops if it does not, so that only the pointer
    // decides what happens to the pop-up below.
    QApplication::setActiveWindow(m_host.get());
    m_host->setFocus();
    ASSERT_TRUE(m_host->hasFocus());
    auto* label = named<KLiteLabel>(toast, "KOperationToast_label_0");
    // The label in screen coordinates, to make sure that the point chosen in the pop-up is not
    // over the label as well.
    const QRect onLabel(label->mapToGlobal(QPoint(0, 0)), label->size());

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &enter);
    KArrowOuterDlg* popup = toast->hoverDialog();
    ASSERT_TRUE(popup && popup->isVisible());
    QPolygonF arrow;
    QRectF box;
    // The box comes back in the pop-up's own coordinates, so its centre has to be mapped to the
    // screen before the cursor can go there.
    popup->arrowGeometry(arrow, box);
    const QPoint inBox = popup->mapToGlobal(box.center().toPoint());
    ASSERT_FALSE(onLabel.contains(inBox));

    // The real cursor has to move, because a plain leave event carries no position and cannot say
    // where the pointer went.
    QCursor::setPos(inBox);
    QApplication::sendEvent(label, &leave);
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup->isVisible()) << "the pointer went from the label onto the picture";

    // The pop-up lies below the label, so a point 40 pixels beyond its lower right corner is
    // outside both.
    QCursor::setPos(popup->geometry().bottomRight() + QPoint(40, 40));
    // A second enter starts the round afresh; the leave after it finds the cursor over neither the
    // label nor the picture.
    QApplication::sendEvent(label, &enter);
    QApplication::sendEvent(label, &leave);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isVisible()) << "the pointer left both";
    delete toast;
}

// Fixture for the arrow pop-up without a toast around it. Any widget can be the label it points
// at.
class ArrowPopupTest : public ToastTest
{
protected:
    // A hover label of `width` at global x `globalX`, in a frameless window.
    QWidget* anchor(int globalX, int width = 60)
    {
        // Replacing the window deletes the one before together with its label, so a pop-up made on
        // an earlier label has to be gone before anchor() is called again.
        m_window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        // Placed at x 0 with no frame to shift it, so the label's x in the window is also its
        // global x. Its global y is 100 + 10 = 110.
        m_window->setGeometry(0, 100, 800, 100);
        auto* label = new QWidget(m_window.get());
        label->setGeometry(globalX, 10, width, 36);
        m_window->show();
        return label;
    }

    // Outlives the pop-ups that tests keep on the stack. They are children of its labels, and a
    // window that went first would delete them as such.
    std::unique_ptr<QWidget> m_window;
};

TEST_F(ArrowPopupTest, WindowFlagsAndStateBoxes)
{
    KArrowOuterDlg popup(anchor(300));
    const Qt::WindowFlags flags = popup.windowFlags();
    // Qt's window types share bits, so the type is masked out and compared as a whole. The other
    // flags are single bits and can be tested one by one.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::ToolTip);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(popup.arrowDirection(), int(KArrowWidget::ArrowTop));

    popup.showImage(QString(), HoverImageFailed);
    EXPECT_EQ(popup.label()->text(), "load failed, please try again later");
    EXPECT_EQ(popup.label()->size(), QSize(320, 190));
    popup.showImage(m_dir.filePath("gone.png"), HoverImageReady);
    EXPECT_EQ(popup.label()->text(), "load failed, please try again later") << "a missing file is a failure";
    popup.showImage(QString(), HoverImageDownloading);
    EXPECT_EQ(popup.label()->text(), "loading...");
    const QFontMetrics metrics(popup.label()->font());
    // The text is centred in the box of 320 by 190, and the animation starts 8 to the left of
    // where the text starts. For a text 60 wide that is 130 - 8 = 122.
    EXPECT_EQ(popup.loadingMovie()->pos(),
              QPoint((320 - metrics.horizontalAdvance("loading...")) / 2 - 8, (190 - metrics.height()) / 2));
    EXPECT_EQ(popup.loadingMovie()->size(), QSize(16, 16));
    popup.showImage(QString(), HoverImageNone);
    EXPECT_EQ(popup.label()->text(), "loading...") << "no state changes nothing";
}

// Works the expected position out again for each label, following the branch that applies on the
// screen in use.
TEST_F(ArrowPopupTest, PositionFollowsTheLabelAndTheScreenEdges)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct
    {
        const char* name;
        int labelX;
    } cases[] = {{"left edge", 0}, {"centred", 370}, {"right edge", 740}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* label = anchor(c.labelX);
        KArrowOuterDlg popup(label);
        popup.showImage(QString(), HoverImageFailed);
        const QPoint p = label->mapToGlobal(QPoint(0, 0));
        const int sizeWidth = 320;
        // How far the box reaches beyond the label on each side when centred: (320 - 60) / 2 =
        // 130.
        const int half = (sizeWidth - label->width()) / 2;
        int start = 0;
        int x = 0;
        if (p.x() - half < screen.left()) {
            // Label at 0 on a screen that starts at 0: 0 - 130 lies off the screen, so the box is
            // held at -15 and the arrow moves back to 155 - 130 = 25.
            start = (sizeWidth / 2 - 5) - (screen.left() + half - p.x());
            x = screen.left() - 15;
        } else if (p.x() - half + sizeWidth > screen.right()) {
            // On a screen 800 wide, right() is 799 and a label at 740 would need 740 - 130 + 320 =
            // 930. The box is held at 799 - 320 - 40 = 439 and the arrow moves on to 177 + 131 =
            // 308. On a wide enough screen this row takes the last branch.
            start = (17 + sizeWidth / 2) - (screen.right() + half - p.x() - sizeWidth);
            x = screen.right() - sizeWidth - 40;
        } else {
            // Label at 370: the arrow starts at 160, half the box, and the pop-up at 370 - 130 -
            // 25 = 215.
            start = sizeWidth / 2;
            x = p.x() - half - 25;
        }
        EXPECT_EQ(popup.startPos(), start);
        EXPECT_EQ(popup.pos(), QPoint(x, p.y() + label->height() - 30));
    }
}

TEST_F(ArrowPopupTest, GeometryPerDirection)
{
    KArrowOuterDlg popup(anchor(300));
    // A fixed triangle, start and size keep the expected points simple; only the margin is read
    // from the pop-up.
    popup.setTriangleInfo(12, 4);
    popup.setStartPos(20);
    popup.resize(200, 100);
    const int m = popup.margin();
    // The triangle runs from 20 over 12 to 32, with its tip halfway at 26. An arrow at the top
    // moves the box down by 4 + 10 and takes 4 + 15 off its height. At the left or the bottom it
    // costs only its own 4. Direction 2 yields neither arrow nor box.
    const struct
    {
        int direction;
        QPolygonF arrow;
        QRectF content;
    } cases[] = {
        // The directions by number, as callers pass them: 0 top, 1 left, 3 bottom, 2 right.
        {0, QPolygonF({QPointF(20, m + 4), QPointF(26, m), QPointF(32, m + 4)}),
         QRectF(m, m + 4 + 10, 200 - 2 * m, 100 - 2 * m - 4 - 15)},
        {1, QPolygonF({QPointF(m + 4, 20), QPointF(m, 26), QPointF(m + 4, 32)}),
         QRectF(m + 4, m, 200 - 2 * m - 4, 100 - 2 * m)},
        {3, QPolygonF({QPointF(20, 100 - 4 - m), QPointF(26, 100 - m), QPointF(32, 100 - 4 - m)}),
         QRectF(m, m, 200 - 2 * m, 100 - 2 * m - 4)},
        {2, QPolygonF(), QRectF()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        popup.setArrowDirection(c.direction);
        // Fresh for each row, so that a direction which sets nothing shows as an empty polygon and
        // a null rectangle and not as the values of the row before.
        QPolygonF arrow;
        QRectF content;
        popup.arrowGeometry(arrow, content);
        EXPECT_EQ(arrow, c.arrow);
        EXPECT_EQ(content, c.content);
    }
}

TEST_F(ArrowPopupTest, ALongTextWrapsAndAShortOneDoesNot)
{
    KArrowOuterDlg popup(anchor(370));
    popup.showText("Short");
    EXPECT_FALSE(popup.wordWrap());
    EXPECT_EQ(popup.label()->property("qtspyName").toString(), "KArrowOuterDlg_TitleLabel");
    QString longText;
    // Grown by measuring, so the text is wider than 330 pixels in whatever font the label has.
    while (QFontMetrics(popup.label()->font()).horizontalAdvance(longText) <= 330)
        longText += "member feature ";
    popup.showText(longText);
    EXPECT_TRUE(popup.wordWrap());
    EXPECT_TRUE(popup.label()->wordWrap());
    EXPECT_LE(popup.label()->width(), 320);
    // A short text after a long one: wrapping must be switched off again and not only on.
    popup.showText("Short again");
    EXPECT_FALSE(popup.wordWrap());
}

// Where the box and its arrow land on screen, in global coordinates.
struct PopupOnScreen
{
    QRectF box;
    QPointF apex;
    QRect shown; // the part of the window on screen
};

// Works the tip out from the box: its left edge plus startPos() and half the triangle's width
// across, its top less the triangle's height down. Everything is then moved by the pop-up's
// position.
PopupOnScreen onScreen(const KArrowOuterDlg& popup)
{
    QPolygonF arrow;
    QRectF content;
    popup.arrowGeometry(arrow, content);
    const QPointF origin = popup.pos();
    const QPointF apex(content.left() + popup.startPos() + popup.triangleWidth() / 2.0,
                       content.top() - popup.triangleHeight());
    // A pop-up without a mask shows its whole rectangle; with one, only the mask's bounds count as
    // visible.
    const QRect shown = popup.mask().isEmpty() ? popup.rect() : popup.mask().boundingRect();
    return {content.translated(origin), apex + origin, shown.translated(popup.pos())};
}

TEST_F(ArrowPopupTest, TheArrowPointsAtTheLabelFromBelowIt)
{
    // The centred labels are tried with text and with a picture box, since the two differ in size.
    // The edge rows bring in the pushed positions.
    const struct
    {
        const char* name;
        int labelX;
        bool picture;
    } cases[] = {{"text, centred", 370, false},
                 {"picture, centred", 370, true},
                 {"text, left edge", 0, false},
                 {"text, right edge", 740, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* label = anchor(c.labelX);
        KArrowOuterDlg popup(label);
        if (c.picture)
            popup.showImage(QString(), HoverImageFailed);
        else
            popup.showText("Export PDF is a member feature");
        popup.show();
        const QRect target(label->mapToGlobal(QPoint(0, 0)), label->size());
        const PopupOnScreen where = onScreen(popup);
        // QRect's bottom() is the last row inside the label, so the first row below it is one
        // more.
        EXPECT_GE(where.box.top(), target.bottom() + 1) << "the box sits below the label";
        EXPECT_FALSE(where.shown.intersects(target)) << "nothing of the pop-up covers the label";
        // The tip has to end close to the label: at most one pixel above its last row and at most
        // 8 below it.
        EXPECT_GE(where.apex.y(), target.bottom() - 1);
        EXPECT_LE(where.apex.y(), target.bottom() + 8);
        // Only a centred label can have the arrow at its middle. Near an edge the box is held on
        // the screen, and the arrow merely has to stay within the label's width.
        if (c.labelX == 370)
            EXPECT_NEAR(where.apex.x(), target.center().x(), 2) << "the arrow points at the label's middle";
        else
            EXPECT_TRUE(where.apex.x() >= target.left() && where.apex.x() <= target.right() + 1)
                << "pushed by the screen edge, the arrow still points at the label";
    }
}

TEST_F(ArrowPopupTest, TheArrowIsDrawnInTheBoxColoursOverAClearMargin)
{
    KArrowOuterDlg popup(anchor(370));
    popup.showText("Painted");
    popup.show();
    // grab() renders the widget by itself, so other windows cannot get into the image and the
    // alpha values can be tested.
    const QImage image = popup.grab().toImage();
    QPolygonF arrow;
    QRectF content;
    popup.arrowGeometry(arrow, content);
    const int apexX = int(content.left() + popup.startPos() + popup.triangleWidth() / 2.0);
    // Two rows above the box's top edge, which is inside the triangle close to its base.
    const int inArrow = int(content.top()) - 2;
    const QColor fill = image.pixelColor(apexX, inArrow);
    EXPECT_EQ(fill.alpha(), 255) << "the arrow is solid";
    EXPECT_EQ(fill.rgb(), popup.backgroundColor().rgb());
    // The base reaches half a triangle's width to each side of the tip, so a full width away is
    // clear of it. The limit of 128 still allows a faint tint.
    EXPECT_LT(image.pixelColor(apexX + popup.triangleWidth(), inArrow).alpha(), 128)
        << "beside the arrow the margin stays clear";
    EXPECT_LT(image.pixelColor(apexX, int(content.top()) - popup.triangleHeight() - 3).alpha(), 128)
        << "above its tip too";
    // Four rows into the box the colour must be the same as in the arrow, so that the two look
    // like one piece.
    EXPECT_EQ(image.pixelColor(apexX, int(content.top()) + 4).rgb(), popup.backgroundColor().rgb())
        << "the box below it";
}

TEST_F(ArrowPopupTest, TheTextSitsInsideTheBoxMarginsAndWrapsAtThePopupWidth)
{
    KArrowOuterDlg popup(anchor(370));
    QString longText;
    // A line has 320 less 10 on each side, so 300 pixels. A little over 700 then needs about three
    // lines, which is why fewer than 4 is demanded below.
    while (QFontMetrics(popup.font()).horizontalAdvance(longText) <= 700)
        longText += "member feature ";
    // Two lines that each fit, together wider than the pop-up.
    QString line = "Its pictures";
    while (QFontMetrics(popup.font()).horizontalAdvance(line) < 240)
        line += " take space";
    // Neither line has to be broken by itself, yet wrapping is expected to be on for a text that
    // holds a line break.
    const QString twoLines = line + "\n" + line;
    const struct
    {
        const char* name;
        QString text;
        bool wraps;
    } cases[] = {
        {"short", "Short", false}, {"long", longText.trimmed(), true}, {"two lines", twoLines, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popup.showText(c.text);
        popup.show();
        KLiteLabel* label = popup.label();
        EXPECT_EQ(popup.wordWrap(), c.wraps);
        QPolygonF arrow;
        QRectF content;
        popup.arrowGeometry(arrow, content);
        // The label keeps 6 from the box at the sides and 12 above and below. Its own margins of
        // 10 come on top, so the text starts 16 from the box's edge.
        EXPECT_EQ(label->geometry(), content.toRect().marginsRemoved(QMargins(6, 12, 6, 12)))
            << "the text keeps the pop-up's margins from the box's edges";
        EXPECT_EQ(label->contentsMargins(), QMargins(10, 0, 10, 0));
        const QFontMetrics metrics(label->font());
        if (c.text == longText.trimmed()) {
            EXPECT_EQ(label->width(), 320) << "a long text wraps at the pop-up's width";
            // The height has to belong to the final width; one worked out for a narrower label
            // would leave empty lines.
            EXPECT_EQ(label->height(), label->heightForWidth(320));
            EXPECT_LT(label->height(), 4 * metrics.lineSpacing()) << "not at a narrower width";
        } else if (c.text == twoLines) {
            EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
            EXPECT_LE(label->height(), 2 * metrics.lineSpacing() + 2)
                << "each line on its own line, unbroken";
        } else {
            // Without wrapping, the label is just as high as its size hint asks for.
            EXPECT_EQ(label->height(), label->sizeHint().height());
        }
    }
}

TEST_F(ArrowPopupTest, PaintsTheBoxInTheThemeBackground)
{
    KArrowOuterDlg popup(anchor(370));
    popup.showText("Painted");
    // The pop-up is never shown here: grab() paints a hidden widget as well.
    const QImage image = popup.grab().toImage();
    QPolygonF arrow;
    QRectF content;
    popup.arrowGeometry(arrow, content);
    // Four pixels in from the left at half height is inside the box but still before the text,
    // whose pixels would have another colour.
    const QPoint inside(int(content.left()) + 4, int(content.center().y()));
    EXPECT_EQ(image.pixelColor(inside).rgb(), popup.backgroundColor().rgb());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "outside the box stays clear";
}

// The toast tip through its proxy: reports and one answer.
class ToastTip : public ToastTest
{
protected:
    // The toast of `code` through its proxy and the server, once its wrapper is
    // made or the tip has ended: no request of the proxy is left on its way.
    KOperationTipProxy* proxyFor(TipAnswers& answers, const QString& code, const QJsonObject& toast)
    {
        // Stored before show(), so that the request finds its answer on the server.
        writeTip(code, QJsonObject{{"type", "toast"}, {"toast", toast}});
        oppanel::IOperationTipProxy* made = nullptr;
        oppanel::TessaroMgr::instance()->createTipProxy(m_host.get(), &made);
        auto* proxy = qobject_cast<KOperationTipProxy*>(made);
        oppanel::TipInfo info = answers.tip(code, oppanel::TipTypeToast);
        info.parent = m_host.get();
        proxy->setTipInfo(info);
        proxy->show();
        // Either outcome ends the wait, because a refused configuration answers the tip and no
        // open toast can be counted on. EXPECT is used because ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(waitUntil([&] { return proxy->wrapper() || !answers.answers.isEmpty(); }));
        return proxy;
    }

    // The members of more stand beside style and common, as a duration does, and replace either of
    // the two when they have the same name.
    static QJsonObject toastObject(const QJsonObject& more = {})
    {
        QJsonObject object{{"style", "common"}, {"common", styleObject({item("Members export faster")})}};
        for (auto it = more.begin(); it != more.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }

    // Only the tip's own window events of one action, read afresh on each call.
    QList<CapturedEvent> actions(const QString& action) const
    {
        return eventsWith(m_events.events(), "vas_module_win", "action", action);
    }
};

TEST_F(ToastTip, TheFirstResultAnswersAndLaterClicksOnlyReport)
{
    TipAnswers answers;
    // The duration starts the automatic close timer, which the test fires by hand later.
    KOperationTipProxy* proxy = proxyFor(answers, "TS001", toastObject({{"duration", 5}}));
    auto* wrapper = qobject_cast<KOperationToastWrapper*>(proxy->wrapper());
    ASSERT_TRUE(wrapper);
    QPointer<KOperationToast> toast = wrapper->toast();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(wrapper->isShowing());
    EXPECT_EQ(toast->parentWidget(), m_host.get());
    EXPECT_EQ(actions("show").size(), 1);
    EXPECT_TRUE(answers.answers.isEmpty());

    QTest::mouseClick(named<KLiteButton>(toast, "KOperationToast_button_vip"), Qt::LeftButton);
    EXPECT_EQ(answers.results(), QList<int>{1});
    // The tip has answered by now, so this click is only reported.
    QTest::mouseClick(named<KLiteButton>(toast, "KOperationToast_button_vip"), Qt::LeftButton);
    QMetaObject::invokeMethod(toast->autoCloseTimer(), "timeout");
    drainPostedEvents();
    // The second round takes up what handlers posted during the first.
    drainPostedEvents();
    EXPECT_EQ(answers.results(), QList<int>{1}) << "one answer per tip";
    const QList<CapturedEvent> clicks = actions("click");
    // Two clicks on the button and one automatic close, so index 2 is the timer's report.
    ASSERT_EQ(clicks.size(), 3) << "every click is still reported";
    EXPECT_EQ(fieldValue(clicks[0], "click_btn"), "Renew");
    EXPECT_EQ(fieldValue(clicks[0], "win_style"), "toast_common");
    EXPECT_EQ(fieldValue(clicks[2], "click_btn"), "auto_close");
    EXPECT_TRUE(toast.isNull());
}

TEST_F(ToastTip, ConfigurationsThatMakeNoToastEndTheTip)
{
    // A null log text means that the row checks the result alone.
    const struct
    {
        const char* name;
        QJsonObject toast;
        const char* log;
    } cases[] = {
        {"empty", QJsonObject(), "config is empty"},
        {"other style", QJsonObject{{"style", "banner"}, {"banner", styleObject({item("a")})}},
         "unkown toast style"},
        {"refused text", QJsonObject{{"style", "common"}, {"common", styleObject({item("${NOT_GIVEN}")})}},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLog();
        // Each round uses the same code, so events left from the one before could not be told from
        // its own.
        m_events.clear();
        TipAnswers answers;
        KOperationTipProxy* proxy = proxyFor(answers, "TS002", c.toast);
        drainPostedEvents();
        // Exactly one entry: neither the toast's refusal nor the wrapper's failure may add an
        // answer of its own.
        EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultInvalidConfig});
        if (c.log)
            EXPECT_TRUE(logContains(c.log));
        // A toast that was never made must not be reported as shown.
        EXPECT_TRUE(actions("show").isEmpty());
        delete proxy;
    }
}

TEST_F(ToastTip, CloseByTheTipReportsItsReasonAndAnswersNothingMore)
{
    TipAnswers answers;
    KOperationTipProxy* proxy = proxyFor(answers, "TS003", toastObject());
    auto* wrapper = qobject_cast<KOperationToastWrapper*>(proxy->wrapper());
    ASSERT_TRUE(wrapper);
    QPointer<KOperationToast> toast = wrapper->toast();
    // Hidden first, to show that a toast out of sight still closes and reports.
    wrapper->hide();
    EXPECT_FALSE(wrapper->isShowing());
    // The reason given here becomes the click_btn of the one click event, in the place where a
    // button's name would stand.
    wrapper->close("tip_closed");
    drainPostedEvents();
    EXPECT_TRUE(toast.isNull());
    const QList<CapturedEvent> clicks = actions("click");
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(fieldValue(clicks[0], "click_btn"), "tip_closed");
    // Closing through the wrapper may leave the tip without an answer or give a single
    // TipResultNotShown. Anything else would mean that close() passed for a click by the user.
    EXPECT_TRUE(answers.answers.isEmpty() || answers.results() == QList<int>{oppanel::TipResultNotShown});
    delete proxy;
}

} // namespace
