// A "popup" tip of style "nps" on its whole road: showTip, the facade, the
// module's older client against the scripted server, the tip proxy, the pop-up
// wrapper and the survey pop-up. Every case counts its answers.

#include "paneltest.h"

#include "ambrel/ioperationtipproxy.h"
#include "ambrel/tipresult.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/koperationpopupnpswidget.h"
#include "support/eventloop.h"

#include "testing/hosttesting.h"
#include "testing/widgettesting.h"

#include <QApplication>
#include <QPointer>
#include <QUrlQuery>

using namespace testsupport;
using oppanel::TessaroMgr;

namespace {

class SurveyPopupRoad : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The survey page's address is built on this domain; without it a tip ends with
        // TipResultNoPageUrl, as one of the failure cases shows.
        platform::testing::setDomainUrl(QStringLiteral("personalweb"),
                                        QStringLiteral("https://survey.example.test"));
        m_host->show();
    }

    void writePopupTip(const QString& code, const QString& style)
    {
        writeTip(code, QJsonObject{{"type", "popup"},
                                   {"popup", QJsonObject{{"style", style}, {"title", "How likely?"}}}});
    }

    // Shows `code` as a "popup" tip in the host widget.
    void showPopupTip(const QString& code)
    {
        oppanel::TipInfo info = m_answers.tip(code, oppanel::TipTypePopup);
        info.parent = m_host.get();
        TessaroMgr::instance()->showTip(info);
    }

    // The pop-up is a window of its own although m_host is its parent, so it is looked up among
    // the top-level widgets. Returns null when none is open.
    static KOperationPopupNpsWidget* findPopup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* popup = qobject_cast<KOperationPopupNpsWidget*>(widget))
                return popup;
        }
        return nullptr;
    }

    TipAnswers m_answers;
};

TEST_F(SurveyPopupRoad, NpsTipReachesThePopupAndEndsWhenThePageClosesIt)
{
    writePopupTip("ROAD01", "nps");
    showPopupTip("ROAD01");
    KOperationPopupNpsWidget* popup = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        popup = findPopup();
        return popup && popup->isLoaded();
    }));
    EXPECT_EQ(popup->parentWidget(), m_host.get());
    EXPECT_TRUE(popup->isVisible());
    const QUrlQuery query{QUrl(popup->params().url)};
    EXPECT_EQ(query.queryItemValue("channelCode"), "ROAD01");
    EXPECT_EQ(query.queryItemValue("mkKey"), "mk-ROAD01");
    EXPECT_TRUE(m_answers.answers.isEmpty()); // on screen: it answers when it ends

    EXPECT_EQ(platform::testing::closeWebViewPages(), 1);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{2});
}

TEST_F(SurveyPopupRoad, EachFailureEndsTheTipOnceWithItsCode)
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* style;
        std::function<void()> arrange;
        int result;
    };
    const Case cases[] = {
        {"style of another case", "ROAD02", "NPS", [] {}, oppanel::TipResultInvalidConfig},
        {"no personalweb domain", "ROAD03", "nps",
         [] { platform::testing::setDomainUrl("personalweb", QString()); }, oppanel::TipResultNoPageUrl},
        {"page fails to load", "ROAD04", "nps", [] { platform::testing::setWebViewLoadFails(true); },
         oppanel::TipResultPageLoadError},
    };
    for (const Case& c : cases) {
        m_answers.answers.clear();
        c.arrange();
        writePopupTip(QLatin1String(c.code), QLatin1String(c.style));
        showPopupTip(QLatin1String(c.code));
        ASSERT_TRUE(m_answers.waitFor(1)) << c.name;
        ASSERT_TRUE(waitUntilQuiet());
        EXPECT_EQ(m_answers.results(), QList<int>{c.result}) << c.name;
        EXPECT_EQ(findPopup(), nullptr) << c.name; // nothing left on screen
        platform::testing::setDomainUrl("personalweb", QStringLiteral("https://survey.example.test"));
        platform::testing::setWebViewLoadFails(false);
    }
}

// The host ends the tip while its survey is on screen: the tip answers 2 and
// the pop-up goes; its page has nothing left to close.
TEST_F(SurveyPopupRoad, APopupTheHostClosesAnswersTwoAndGoes)
{
    writePopupTip("ROAD05", "nps");
    oppanel::IOperationTipProxy* proxy = nullptr;
    TessaroMgr::instance()->createTipProxy(m_host.get(), &proxy);
    ASSERT_NE(proxy, nullptr);
    oppanel::TipInfo info = m_answers.tip("ROAD05", oppanel::TipTypePopup);
    info.parent = m_host.get();
    proxy->setTipInfo(info);
    proxy->show();
    QPointer<KOperationPopupNpsWidget> popup;
    ASSERT_TRUE(waitUntil([&] {
        popup = findPopup();
        return popup && popup->isLoaded() && popup->isVisible();
    }));
    EXPECT_TRUE(m_answers.answers.isEmpty());

    proxy->close(QStringLiteral("host"));
    ASSERT_TRUE(waitUntil([&] { return popup.isNull(); })) << "the pop-up stays on screen";
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{2});
    EXPECT_EQ(platform::testing::closeWebViewPages(), 0) << "a page is left to close";
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{2});
}

} // namespace
