// Tip wrappers: the base's show and click bookkeeping, the hover-text
// provider, the native-window and pop-up wrappers, and an external close.

#include "paneltest.h"

#include "ambrel/tipresult.h"
#include "oppanel/koperationfrequencycontroller.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/koperationpopupnpswidget.h"
#include "oppanel/widgets/koperationwnd.h"
#include "oppanel/wrappers/koperationpopupwrapper.h"
#include "oppanel/wrappers/koperationwndwrapper.h"
#include "oppanel/wrappers/ktooltipgetter.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/clocktesting.h"
#include "testing/hosttesting.h"
#include "testing/processtesting.h"
#include "testing/widgettesting.h"
#include "vmolite/widgets/klitebutton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QUrlQuery>

using namespace testsupport;

namespace {

// The smallest wrapper: counts how often its widget would be shown.
class CountingWrapper : public KOperationTipWrapper
{
public:
    using KOperationTipWrapper::KOperationTipWrapper;

    // Fixed replies without a widget behind them, so whatever the tests observe comes from the
    // base class.
    bool isShowing() override { return false; }
    bool updateWithConfig(const QJsonObject&) override { return true; }
    void hide() override {}
    void close(const QString&) override {}
    int resultCode() override { return oppanel::TipResultNotShown; }
    QWidget* widget() override { return nullptr; }
    // The base's show() gets here only when the tip is not blocked, and passes this true on to its
    // caller.
    bool showWidget() override
    {
        ++shown;
        return true;
    }

    // Still 0 after show() means that the base held the widget back.
    int shown = 0;
};

// Fixture that builds wrappers directly from tip data, without a proxy or a server answer. The
// helpers read the two traces a wrapper leaves: its events and its log lines.
class TipWrappers : public PanelTest
{
protected:
    // The tip info names answers as its receiver, so that object has to stay alive for as long as
    // an answer is expected. The limit of 5 is higher than the single show a test records, and the
    // filter's scene comes back as a field of the show event.
    oppanel::TipDataPtr makeTipData(TipAnswers& answers, const QString& code)
    {
        auto data = oppanel::TipDataPtr::create();
        data->tipInfo = answers.tip(code);
        data->tipInfo.parent = m_host.get();
        data->tipInfo.filter = {{"scene", "s1"}};
        data->config.channelCode = code;
        data->config.type = QStringLiteral("widget");
        data->config.days = 1;
        data->config.times = 5;
        return data;
    }

    // Keeps only the tip events of one action, such as show or click, so that each kind can be
    // counted on its own.
    static QList<CapturedEvent> actions(const QList<CapturedEvent>& events, const QString& action)
    {
        return eventsWith(events, "vas_module_win", "action", action);
    }

    // Counts lines, not occurrences: a line holding the fragment twice adds 1. Needed where
    // logContains() is too weak, because a second report must be noticed too.
    static int linesContaining(const QString& fragment)
    {
        int count = 0;
        for (const QString& text : capturedLogTexts())
            count += text.contains(fragment) ? 1 : 0;
        return count;
    }
};

TEST_F(TipWrappers, FirstShowIsCountedOnceEvenWhenBlocked)
{
    // A fixed clock turns the show time into an exact number to compare.
    platform::testing::setCurrentDateTime(QDateTime::fromMSecsSinceEpoch(1700000000000));
    TipAnswers answers;
    const oppanel::TipDataPtr data = makeTipData(answers, "WRP001");
    CountingWrapper wrapper(data, nullptr);
    EXPECT_FALSE(wrapper.isFrequencyLimited());
    wrapper.setShowBlocked(true);
    // Blocking stops the widget but not the bookkeeping: the time is taken and the show is
    // recorded although show() returns false.
    EXPECT_FALSE(wrapper.show());
    EXPECT_EQ(wrapper.shown, 0);
    EXPECT_EQ(wrapper.showTimeMs(), 1700000000000);
    wrapper.setShowBlocked(false);
    // Half a second later the widget does open, yet the show time must stay that of the first
    // call.
    platform::testing::advanceClock(500);
    EXPECT_TRUE(wrapper.show());
    EXPECT_EQ(wrapper.shown, 1);
    EXPECT_EQ(wrapper.showTimeMs(), 1700000000000);

    const QList<CapturedEvent> shows = actions(m_events.events(), "show");
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(fieldValue(shows.first(), "scene"), "s1");
    // The Norvane show went through the facade into the older client (which never answered this code).
    EXPECT_EQ(linesContaining("[WRP001] and [] not found"), 1);
    // One show recorded: a limit of one is reached, a limit of two is not.
    KOperationFrequencyController check(nullptr, "WRP001");
    // A second controller for the same code sees the show that the wrapper recorded, so the record
    // belongs to the code and not to one object.
    check.setFrequency(1, 1);
    EXPECT_TRUE(check.isLimited());
    check.setFrequency(1, 2);
    EXPECT_FALSE(check.isLimited());
    EXPECT_TRUE(answers.answers.isEmpty());
}

TEST_F(TipWrappers, ClickReportsTheTimeSinceShowAndNorvaneOnlyWhenAsked)
{
    platform::testing::setCurrentDateTime(QDateTime::fromMSecsSinceEpoch(1700000000000));
    TipAnswers answers;
    const oppanel::TipDataPtr data = makeTipData(answers, "WRP002");
    CountingWrapper wrapper(data, nullptr);
    // Without a show there is no start to subtract, so the elapsed time comes out as the whole
    // clock value.
    wrapper.collectClick({{"click_btn", "later"}}, false);
    QList<CapturedEvent> clicks = actions(m_events.events(), "click");
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(fieldValue(clicks.last(), "showclick_time"), "1700000000000"); // never shown
    // The false above leaves the Norvane report out, and with it the line which the client logs
    // for an unknown code.
    EXPECT_EQ(linesContaining("[WRP002] and [] not found"), 0);

    wrapper.show();
    platform::testing::advanceClock(1234);
    wrapper.collectClick({{"click_btn", "open"}}, true);
    clicks = actions(m_events.events(), "click");
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(fieldValue(clicks.last(), "showclick_time"), "1234");
    EXPECT_EQ(fieldValue(clicks.last(), "click_btn"), "open");
    EXPECT_EQ(linesContaining("[WRP002] and [] not found"), 2); // the show and this click

    // 1234 forward and 5000 back puts the clock 3766 ms before the show. The report says -1, not
    // -3766.
    platform::testing::advanceClock(-5000); // a clock set back gives -1
    wrapper.collectClick({}, false);
    EXPECT_EQ(fieldValue(actions(m_events.events(), "click").last(), "showclick_time"), "-1");
}

TEST_F(TipWrappers, WrapperWithoutTipDataReportsDefaultsAndEndsNothing)
{
    TipAnswers answers;
    oppanel::TipDataPtr data = makeTipData(answers, "WRP003");
    CountingWrapper wrapper(data, nullptr);
    // This was the last strong reference, as the wrapper holds none of its own. From here on it
    // has to work without tip data.
    data.reset();
    wrapper.show();
    const QList<CapturedEvent> shows = actions(m_events.events(), "show");
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(fieldValue(shows.first(), "src"), "null"); // what the events write for an empty text
    EXPECT_EQ(fieldValue(shows.first(), "norv_channel"), "null");
    EXPECT_EQ(fieldValue(shows.first(), "scene"), QString());
    EXPECT_FALSE(wrapper.isFrequencyLimited());
    // With the data gone there is no channel code, so no Norvane show is reported either.
    EXPECT_EQ(linesContaining("not found"), 0);
    EXPECT_TRUE(answers.answers.isEmpty());
}

TEST_F(TipWrappers, HoverTextNeedsALiveReceiverAndAGetter)
{
    struct Case
    {
        const char* name;
        bool receiver;
        bool getter;
        bool collectKey;
        const char* tip;
        bool collect;
    };
    // The second row has a getter that would answer and the key that asks for reports, yet both
    // results are off, because a tip without its receiver counts as gone.
    const Case cases[] = {
        {"all there", true, true, true, "see more", true},
        {"receiver gone", false, true, true, "", false},
        {"no getter", true, false, false, "", false},
    };
    for (const Case& c : cases) {
        // On the heap, so that the receiver can be destroyed while the tip data naming it is still
        // in use.
        auto answers = std::make_unique<TipAnswers>();
        auto data = oppanel::TipDataPtr::create();
        data->tipInfo = answers->tip("WRP004");
        if (c.getter)
            data->tipInfo.propertyGetter = [](const QString& name) {
                return name == "hoverTips" ? QVariant("see more") : QVariant();
            };
        if (c.collectKey)
            data->tipInfo.params = {{"isCollectOnHover", false}}; // its value is not read
        if (!c.receiver)
            answers.reset();
        KToolTipGetter getter(data);
        EXPECT_EQ(getter.getToolTip(), QLatin1String(c.tip)) << c.name;
        EXPECT_EQ(getter.isCollectOnHover(), c.collect) << c.name;
    }
}

TEST_F(TipWrappers, PopupStyleMustBeExactlyNps)
{
    struct Case
    {
        const char* style;
        bool made;
        bool logged;
    };
    // NPS differs from the accepted style only in case. An empty style is refused as well, but
    // without the log line.
    for (const Case& c : {Case{"nps", true, false}, Case{"NPS", false, true}, Case{"", false, false}}) {
        clearCapturedLog();
        TipAnswers answers;
        const oppanel::TipDataPtr data = makeTipData(answers, "WRP005");
        KOperationPopupWrapper wrapper(data, nullptr, nullptr);
        EXPECT_EQ(wrapper.updateWithConfig({{"style", QLatin1String(c.style)}}), c.made) << c.style;
        EXPECT_EQ(wrapper.popupWidget() != nullptr, c.made) << c.style;
        // A refusal answers at once. A pop-up that was made answers only when it ends, so its list
        // is still empty here.
        EXPECT_EQ(answers.results(), c.made ? QList<int>{} : QList<int>{oppanel::TipResultInvalidConfig})
            << c.style;
        EXPECT_EQ(logContains("unkown popup style"), c.logged) << c.style;
        // The wrapper was given null for both pointers, so the parent can only come from the tip
        // info.
        if (c.made)
            EXPECT_EQ(wrapper.popupWidget()->parentWidget(), m_host.get());
    }
}

TEST_F(TipWrappers, SurveyPopupLoadsItsPageAndAnswersWhenThePageCloses)
{
    // The page address is built from this domain, so it has to be set before show() loads the
    // page.
    platform::testing::setDomainUrl("personalweb", "https://personal.example.test");
    m_host->show();
    TipAnswers answers;
    const oppanel::TipDataPtr data = makeTipData(answers, "WRP006");
    data->config.mkKey = "mk-6";
    data->config.config = QJsonObject{{"style", "nps"}, {"q", "a?>"}}; // its Base64 text holds a "+"
    KOperationPopupWrapper wrapper(data, nullptr, nullptr);
    ASSERT_TRUE(wrapper.updateWithConfig(data->config.config));
    EXPECT_TRUE(wrapper.show());
    QPointer<KOperationPopupNpsWidget> popup = wrapper.popupWidget();
    ASSERT_FALSE(popup.isNull());
    ASSERT_EQ(platform::testing::webViewLoads().size(), 1);
    const QUrl page(platform::testing::webViewLoads().first());
    EXPECT_EQ(page.host(), "personal.example.test");
    EXPECT_EQ(page.path(), "/nps");
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue("channelCode"), "WRP006");
    EXPECT_EQ(query.queryItemValue("mkKey"), "mk-6");
    // Base64 text may hold a plus, which form decoding would turn into a space. QUrlQuery does not
    // do that, so the plus is still there and the text decodes to the same object.
    const QByteArray raw = query.queryItemValue("rawData", QUrl::FullyDecoded).toLatin1();
    EXPECT_TRUE(raw.contains('+'));
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromBase64(raw)).object(), data->config.config);
    EXPECT_EQ(popup->size(), QSize(320, 275));
    // QRect's bottomRight() is the last pixel inside, so (1, 1) is added before comparing it with
    // the point 10 pixels in from the host's lower right corner.
    EXPECT_EQ(popup->geometry().bottomRight() + QPoint(1, 1),
              m_host->mapToGlobal(QPoint(m_host->width() - 10, m_host->height() - 10)));

    popup->requestClose();
    // Asked a second time on purpose: only the first close may answer.
    popup->requestClose();
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{2});
}

TEST_F(TipWrappers, SurveyPopupWhosePageFailsEndsTheTipAndGoesAway)
{
    platform::testing::setDomainUrl("personalweb", "https://personal.example.test");
    platform::testing::setWebViewLoadFails(true);
    TipAnswers answers;
    const oppanel::TipDataPtr data = makeTipData(answers, "WRP007");
    KOperationPopupWrapper wrapper(data, nullptr, nullptr);
    ASSERT_TRUE(wrapper.updateWithConfig({{"style", "nps"}}));
    wrapper.show();
    // The failed pop-up is deleted from the event loop, so the wrapper's pointer turns null some
    // time after show() has returned.
    EXPECT_TRUE(waitUntil([&] { return wrapper.popupWidget() == nullptr; }));
    EXPECT_FALSE(wrapper.showWidget()); // no dangling pop-up
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultPageLoadError});
}

TEST_F(TipWrappers, NativeWindowReachesTheRequesterOrANullWidget)
{
    TipAnswers answers;
    const oppanel::TipDataPtr data = makeTipData(answers, "WRP008");
    // Guarded pointers, because a delivered window can be deleted while the list still holds it. A
    // null delivery is recorded as an entry too.
    QList<QPointer<QWidget>> delivered;
    data->widgetFunction = [&](QWidget* widget) { delivered.append(widget); };
    auto* wrapper = new KOperationWndWrapper(data, m_host.get(), nullptr);
    // Nothing is configured yet, and the window goes to the requester instead of being shown here,
    // so show() returns false.
    EXPECT_FALSE(wrapper->show());
    EXPECT_EQ(wrapper->resultCode(), oppanel::TipResultNativeWindow);
    ASSERT_TRUE(wrapper->updateWithConfig(widgetElement("Go premium").value("widget").toObject()));
    ASSERT_EQ(delivered.size(), 1);
    auto* window = qobject_cast<KOperationWnd*>(delivered.first().data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), m_host.get());
    EXPECT_EQ(window->text(), "Go premium");
    EXPECT_EQ(actions(m_events.events(), "show").size(), 1);

    platform::testing::setProcessStartEnabled(false); // the page browser is the host's
    window->button()->click();
    platform::testing::setProcessStartEnabled(true);
    EXPECT_EQ(actions(m_events.events(), "click").size(), 1);
    delete wrapper;

    // Guarded, because this wrapper is expected to delete itself once its configuration has
    // failed.
    QPointer<KOperationWndWrapper> failing = new KOperationWndWrapper(data, m_host.get(), nullptr);
    failing->updateWithConfig(QJsonObject{{"type", "button"}, {"button", QJsonObject()}});
    ASSERT_EQ(delivered.size(), 2);
    // The requester is still called, with null, so it is not left waiting for a widget.
    EXPECT_EQ(delivered.last(), nullptr);
    EXPECT_TRUE(logContains("button config is empty"));
    // deleteLater() takes effect through the event loop; sending the deferred deletions by hand
    // completes it here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(failing.isNull());
    EXPECT_TRUE(answers.answers.isEmpty()); // the proxy gives the answer (0), not the wrapper
}

TEST_F(TipWrappers, ReconfiguredNativeWindowCountsEachClickOnce)
{
    TipAnswers answers;
    const oppanel::TipDataPtr data = makeTipData(answers, "WRP010");
    QList<QPointer<QWidget>> delivered;
    data->widgetFunction = [&](QWidget* widget) { delivered.append(widget); };
    KOperationWndWrapper wrapper(data, m_host.get(), nullptr);
    ASSERT_TRUE(wrapper.updateWithConfig(widgetElement("First").value("widget").toObject()));
    ASSERT_TRUE(wrapper.updateWithConfig(widgetElement("Second").value("widget").toObject()));
    // The window keeps its first configuration and reaches the requester once.
    ASSERT_EQ(delivered.size(), 1);
    auto* window = qobject_cast<KOperationWnd*>(delivered.first().data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(wrapper.widget(), window);
    EXPECT_EQ(window->text(), "First");
    EXPECT_EQ(actions(m_events.events(), "show").size(), 1);

    platform::testing::setProcessStartEnabled(false); // the page browser is the host's
    window->button()->click();
    EXPECT_EQ(actions(m_events.events(), "click").size(), 1);
    // If the second configuration had connected the button again, the click above would already
    // have counted 2. One event for each click shows a single connection.
    window->button()->click();
    platform::testing::setProcessStartEnabled(true);
    EXPECT_EQ(actions(m_events.events(), "click").size(), 2);
}

TEST_F(TipWrappers, ExternalCloseOfAnUnansweredTipAnswersOnce)
{
    platform::testing::setDomainUrl("personalweb", "https://personal.example.test");
    TipAnswers answers;
    oppanel::IOperationTipProxy* made = nullptr;
    oppanel::TessaroMgr::instance()->createTipProxy(m_host.get(), &made);
    auto* proxy = qobject_cast<KOperationTipProxy*>(made);
    oppanel::TipInfo info = answers.tip("WRP009", oppanel::TipTypePopup);
    info.parent = m_host.get();
    proxy->setTipInfo(info);
    proxy->show();
    proxy->getNorvaneDataResponse(NorVaneStatus::Success,
                                  {QJsonObject{{"channel_code", "WRP009"},
                                               {"type", "popup"},
                                               {"popup", QJsonObject{{"style", "nps"}}}}});
    auto* popupWrapper = qobject_cast<KOperationPopupWrapper*>(proxy->wrapper());
    ASSERT_NE(popupWrapper, nullptr);
    QPointer<KOperationPopupNpsWidget> popup = popupWrapper->popupWidget();
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(answers.answers.isEmpty()); // shown: the pop-up answers when it ends

    proxy->close("replaced");
    // Read without running the event loop, so close() itself must have given the answer.
    EXPECT_EQ(answers.results(), QList<int>{2});
    EXPECT_FALSE(popup->isVisible());
    // Its page closes on the way out, before the pop-up has gone: nothing more is answered.
    ASSERT_FALSE(popup.isNull());
    // close() has hidden the pop-up but left its deletion to the event loop, so its page can still
    // report a close. That report meets a tip which has already answered.
    popup->requestClose();
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(answers.results(), QList<int>{2});
    // The log line shows that a second answer was really tried and stopped, which the unchanged
    // list alone could not tell.
    EXPECT_TRUE(logContains("[oppanel::answerTip] second answer dropped"));
}

} // namespace
