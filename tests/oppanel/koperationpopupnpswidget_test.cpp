// The survey pop-up on its own: the page address and view name it loads, its
// size and place in its parent's corner, how it follows its parent and the main
// window, and how it ends (page closed, page failed, no page at all).

#include "paneltest.h"

#include "ambrel/tipresult.h"
#include "oppanel/widgets/koperationpopupnpswidget.h"
#include "oppanel/wrappers/koperationpopupwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/hosttesting.h"
#include "testing/platformstate.h"
#include "testing/widgettesting.h"
#include "vmolite/widgets/kliteshadowborder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace testsupport;

namespace {

const char kSurveyDomain[] = "https://survey.example.test";

// Reads a query the way an HTML form does: "+" is a blank, then percent-decoding.
QMap<QString, QString> formDecodedQuery(const QString& address)
{
    QMap<QString, QString> items;
    const int mark = address.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return items;
    for (const QString& pair : address.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int equals = pair.indexOf(QLatin1Char('='));
        const auto decode = [](QString text) {
            return QUrl::fromPercentEncoding(text.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        items.insert(decode(pair.left(equals)), equals < 0 ? QString() : decode(pair.mid(equals + 1)));
    }
    return items;
}

class SurveyPopup : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        platform::testing::setDomainUrl(QStringLiteral("personalweb"), QLatin1String(kSurveyDomain));
    }

    oppanel::TipDataPtr makeTipData(const QString& code, const QJsonObject& popup = {{"style", "nps"}})
    {
        auto data = oppanel::TipDataPtr::create();
        data->tipInfo = m_answers.tip(code, oppanel::TipTypePopup);
        data->tipInfo.parent = m_host.get();
        data->config.channelCode = code;
        data->config.mkKey = QStringLiteral("mk-") + code;
        data->config.type = QStringLiteral("popup");
        data->config.config = popup;
        return data;
    }

    // Where the pop-up's bottom-right corner must lie: `offset` inside the parent's.
    static QPoint expectedCorner(const QWidget* parent, int offset)
    {
        return parent->mapToGlobal(QPoint(parent->width() - offset, parent->height() - offset));
    }

    static QPoint corner(const QWidget* popup)
    {
        return popup->mapToGlobal(QPoint(popup->width(), popup->height()));
    }

    TipAnswers m_answers;
};

TEST_F(SurveyPopup, IsAFramelessWindowWithAShadowAndAnEmptyLoadingPage)
{
    const oppanel::TipDataPtr data = makeTipData("NPS001");
    auto* popup = new KOperationPopupNpsWidget(data, m_host.get());
    EXPECT_EQ(popup->parentWidget(), m_host.get());
    EXPECT_TRUE(popup->isWindow());
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(popup->groupName(), "PersonalNps");
    const QList<KLiteShadowBorder*> borders = popup->findChildren<KLiteShadowBorder*>();
    ASSERT_EQ(borders.size(), 1);
    EXPECT_EQ(borders.first()->host(), popup);
    EXPECT_EQ(borders.first()->borderWidth(), 12);
    ASSERT_NE(popup->loadingPage(), nullptr);
    EXPECT_EQ(popup->loadingPage()->parentWidget(), popup);
    EXPECT_TRUE(popup->loadingPage()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(platform::testing::webViewLoads().isEmpty()); // nothing loads before show
}

TEST_F(SurveyPopup, PageAddressCarriesTheCodeTheKeyAndThePopupObjectIntactByFormRules)
{
    // Its Base64 text holds "+", "/" and "=".
    const QJsonObject popupObject{{"style", "nps"}, {"q", "a??>~~"}};
    const QByteArray base64 = QJsonDocument(popupObject).toJson(QJsonDocument::Compact).toBase64();
    ASSERT_TRUE(base64.contains('+') && base64.contains('/') && base64.contains('='));

    const oppanel::TipDataPtr data = makeTipData("NPS002", popupObject);
    auto* popup = new KOperationPopupNpsWidget(data, m_host.get());
    ASSERT_TRUE(popup->show());
    ASSERT_EQ(platform::testing::webViewLoads().size(), 1);
    const QString address = platform::testing::webViewLoads().first();
    EXPECT_EQ(popup->params().url, address);
    // The default text form keeps the escaped "+".
    EXPECT_TRUE(address.contains("%2B")) << address.toStdString();

    const QUrl page(address);
    EXPECT_EQ(page.scheme() + "://" + page.host(), QLatin1String(kSurveyDomain));
    EXPECT_EQ(page.path(), "/nps");
    EXPECT_TRUE(address.indexOf("channelCode=") < address.indexOf("mkKey=") &&
                address.indexOf("mkKey=") < address.indexOf("rawData="))
        << address.toStdString();
    const QMap<QString, QString> items = formDecodedQuery(address);
    EXPECT_EQ(items.keys(), (QStringList{"channelCode", "mkKey", "rawData"}));
    EXPECT_EQ(items.value("channelCode"), "NPS002");
    EXPECT_EQ(items.value("mkKey"), "mk-NPS002");
    EXPECT_EQ(items.value("rawData").toLatin1(), base64);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromBase64(items.value("rawData").toLatin1())).object(),
              popupObject);
}

TEST_F(SurveyPopup, ViewNameIsTheAppIdAndABracedUuidOrNpsAndTheUuid)
{
    struct Case
    {
        const char* appid;
        const char* pattern;
    };
    const char uuid[] = "\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}";
    for (const Case& c : {Case{"app1", "^app1_nps_%1$"}, Case{"", "^nps_%1$"}}) {
        QStringList names;
        for (int i = 0; i < 2; ++i) {
            const oppanel::TipDataPtr data = makeTipData("NPS003");
            data->tipInfo.appid = QLatin1String(c.appid);
            auto* popup = new KOperationPopupNpsWidget(data, m_host.get());
            ASSERT_TRUE(popup->show());
            names.append(popup->params().name);
            EXPECT_TRUE(popup->params().appId.isEmpty()); // other members keep their defaults
        }
        const QRegularExpression pattern(QString::fromLatin1(c.pattern).arg(QLatin1String(uuid)));
        for (const QString& name : names)
            EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
        EXPECT_NE(names.first(), names.last()); // a new UUID for each view
    }
}

TEST_F(SurveyPopup, WithoutAnAddressNothingLoadsAndTheEmptyPopupGoes)
{
    struct Case
    {
        const char* name;
        std::function<void(oppanel::TipDataPtr&)> arrange;
    };
    const Case cases[] = {
        {"tip data gone", [](oppanel::TipDataPtr& data) { data.reset(); }},
        {"no domain manager", [](oppanel::TipDataPtr&) { platform::testing::setDomainMgrAvailable(false); }},
        {"no personalweb domain",
         [](oppanel::TipDataPtr&) { platform::testing::setDomainUrl("personalweb", QString()); }},
        {"no application object",
         [](oppanel::TipDataPtr&) { platform::testing::setApplicationAvailable(false); }},
    };
    m_host->show();
    for (const Case& c : cases) {
        platform::testing::setDomainUrl("personalweb", QLatin1String(kSurveyDomain));
        oppanel::TipDataPtr data = makeTipData("NPS004");
        KOperationPopupWrapper wrapper(data, nullptr, nullptr);
        ASSERT_TRUE(wrapper.updateWithConfig(data->config.config)) << c.name;
        QPointer<KOperationPopupNpsWidget> popup = wrapper.popupWidget();
        ASSERT_FALSE(popup.isNull()) << c.name;
        c.arrange(data);
        EXPECT_TRUE(popup->pageUrl().isEmpty()) << c.name;
        EXPECT_FALSE(wrapper.showWidget()) << c.name;
        // The proxy ends the tip with the wrapper's code.
        EXPECT_EQ(wrapper.resultCode(), oppanel::TipResultNoPageUrl) << c.name;
        // Not shown at the host's next Show, then gone.
        m_host->hide();
        m_host->show();
        EXPECT_FALSE(!popup.isNull() && popup->isVisible()) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull()) << c.name;
        EXPECT_FALSE(wrapper.showWidget()) << c.name;
        EXPECT_TRUE(platform::testing::webViewLoads().isEmpty()) << c.name;
        EXPECT_TRUE(m_answers.answers.isEmpty()) << c.name; // the pop-up itself gives none
        platform::testing::setDomainMgrAvailable(true);
        platform::testing::setApplicationAvailable(true);
    }
}

TEST_F(SurveyPopup, SizeAndPlaceFollowTheScaleAndTheOffsets)
{
    struct Case
    {
        double scale;
        bool flush; // after setOffset(0, 0)
        QSize size;
        int offset;
    };
    const Case cases[] = {
        {1.0, false, {320, 275}, 10},
        {1.0, true, {320, 275}, 0},
        {2.0, false, {640, 550}, 20},
        {2.0, true, {640, 550}, 0},
    };
    m_host->resize(900, 700);
    m_host->move(40, 30);
    m_host->show();
    for (const Case& c : cases) {
        platform::testing::setDpiScaleFactor(c.scale);
        const oppanel::TipDataPtr data = makeTipData("NPS005");
        auto* popup = new KOperationPopupNpsWidget(data, m_host.get());
        if (c.flush)
            popup->setOffset(0, 0);
        ASSERT_TRUE(popup->show());
        EXPECT_TRUE(popup->isVisible()) << c.scale;
        EXPECT_EQ(popup->size(), c.size) << c.scale;
        EXPECT_EQ(corner(popup), expectedCorner(m_host.get(), c.offset)) << c.scale << " flush " << c.flush;
        delete popup;
    }
}

TEST_F(SurveyPopup, WithoutAParentItSitsAtTheOrigin)
{
    const oppanel::TipDataPtr data = makeTipData("NPS006");
    data->tipInfo.parent = nullptr;
    auto popup = std::make_unique<KOperationPopupNpsWidget>(data, nullptr);
    ASSERT_TRUE(popup->show());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
}

TEST_F(SurveyPopup, FollowsItsParentsSizeAndVisibility)
{
    m_host->move(60, 50);
    m_host->show();
    const oppanel::TipDataPtr data = makeTipData("NPS007");
    auto* popup = new KOperationPopupNpsWidget(data, m_host.get());
    ASSERT_TRUE(popup->show());
    ASSERT_TRUE(popup->isVisible());

    m_host->resize(700, 480);
    EXPECT_TRUE(waitUntil([&] { return corner(popup) == expectedCorner(m_host.get(), 10); }));

    m_host->hide();
    EXPECT_FALSE(popup->isVisible());
    m_host->show();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(corner(popup), expectedCorner(m_host.get(), 10));
}

TEST_F(SurveyPopup, FollowsTheMainWindowWhenItMoves)
{
    QMainWindow mainWindow;
    auto* panel = new QWidget;
    mainWindow.setCentralWidget(panel);
    mainWindow.resize(720, 520);
    mainWindow.move(20, 20);
    mainWindow.show();
    drainPostedEvents();

    const oppanel::TipDataPtr data = makeTipData("NPS008");
    data->tipInfo.parent = panel;
    auto* popup = new KOperationPopupNpsWidget(data, panel);
    EXPECT_EQ(popup->mainWindow(), &mainWindow);
    ASSERT_TRUE(popup->show());
    EXPECT_EQ(corner(popup), expectedCorner(panel, 10));

    // The panel itself does not move within its window: only the window's move tells.
    const QPoint before = popup->pos();
    mainWindow.move(90, 70);
    EXPECT_TRUE(waitUntil([&] { return popup->pos() != before; }));
    EXPECT_EQ(corner(popup), expectedCorner(panel, 10));
}

TEST_F(SurveyPopup, PageClosingItAnswersTwoOnceAndItStaysClosed)
{
    m_host->show();
    const oppanel::TipDataPtr data = makeTipData("NPS009");
    auto* popup = new KOperationPopupNpsWidget(data, m_host.get());
    QSignalSpy closed(popup, &KCefViewWidget::sigClose);
    ASSERT_TRUE(popup->show());
    ASSERT_TRUE(waitUntil([&] { return popup->isLoaded(); }));

    EXPECT_EQ(platform::testing::closeWebViewPages(), 1);
    popup->requestClose(); // a page that closes twice
    drainPostedEvents();
    EXPECT_EQ(m_answers.results(), QList<int>{2});
    EXPECT_EQ(closed.count(), 2);
    EXPECT_FALSE(popup->isVisible());
    // A closed page does not come back with its parent.
    m_host->hide();
    m_host->show();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(SurveyPopup, PageThatFailsEndsTheTipOnceAndTheWrapperStaysSafe)
{
    struct Case
    {
        const char* name;
        bool failsAtOnce; // else the loaded page fails later
    };
    m_host->show();
    for (const Case& c : {Case{"load fails", true}, Case{"loaded page fails", false}}) {
        m_answers.answers.clear();
        platform::testing::setWebViewLoadFails(c.failsAtOnce);
        const oppanel::TipDataPtr data = makeTipData("NPS010");
        KOperationPopupWrapper wrapper(data, nullptr, nullptr);
        ASSERT_TRUE(wrapper.updateWithConfig(data->config.config)) << c.name;
        QPointer<KOperationPopupNpsWidget> popup = wrapper.popupWidget();
        EXPECT_TRUE(wrapper.show()) << c.name;
        if (!c.failsAtOnce) {
            ASSERT_TRUE(waitUntil([&] { return popup && popup->isLoaded(); })) << c.name;
            EXPECT_EQ(platform::testing::failWebViewLoads(), 1) << c.name;
        }
        EXPECT_TRUE(waitUntil([&] { return popup.isNull(); })) << c.name;
        EXPECT_EQ(wrapper.popupWidget(), nullptr) << c.name;
        EXPECT_FALSE(wrapper.showWidget()) << c.name;
        EXPECT_FALSE(wrapper.show()) << c.name;
        drainPostedEvents();
        EXPECT_EQ(m_answers.results(), QList<int>{oppanel::TipResultPageLoadError}) << c.name;
        EXPECT_TRUE(logContains("the survey page failed to load")) << c.name;
        platform::testing::setWebViewLoadFails(false);
    }
}

} // namespace
