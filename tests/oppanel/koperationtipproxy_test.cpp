// The tip proxy and the prefetch cache, against the real older client behind
// the host's facade and a scripted server. Every test counts the answers: a
// tip is answered exactly once.

#include "paneltest.h"

#include "ambrel/tipresult.h"
#include "oppanel/koperationnorvaneprequest.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/wrappers/koperationwndwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "tuning/moduleknobs.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace testsupport;
using oppanel::TessaroMgr;

namespace {

// Fixture for the proxy and the prefetch cache. A test either sends a tip through
// TessaroMgr::showTip() to the scripted server, or takes a proxy from makeProxy() and hands it an
// answer with getNorvaneDataResponse(), which lets it choose the status and the objects freely.
class TipProxy : public PanelTest
{
protected:
    // Goes through the manager's factory and casts the interface back to the concrete class, so
    // that a test can reach wrapper() and getNorvaneDataResponse(). The proxy belongs to the host
    // widget and goes with it unless a test deletes it first.
    KOperationTipProxy* makeProxy(const oppanel::TipInfo& info)
    {
        // Null to begin with, so that a factory which sets nothing leads to a null result and not
        // to a cast of a stray pointer.
        oppanel::IOperationTipProxy* made = nullptr;
        TessaroMgr::instance()->createTipProxy(m_host.get(), &made);
        auto* proxy = qobject_cast<KOperationTipProxy*>(made);
        if (proxy)
            proxy->setTipInfo(info);
        return proxy;
    }

    // Parses the body of the newest request. With no request yet, or a body that is not a JSON
    // object, the result is an empty object, so the value checks fail with a message.
    QJsonObject lastBody() const
    {
        // Taken once, so that the test for emptiness and last() look at the same list.
        const QList<KNorvaneDevRequest> requests = m_server.requests();
        return requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(requests.last().body).object();
    }
};

TEST_F(TipProxy, RequestCarriesTheTipsCodeSourceFilterAndPaySourceWithoutRetry)
{
    writeTip("PXY001", widgetElement());
    TipAnswers answers;
    oppanel::TipInfo info = answers.tip("PXY001");
    // Travels in the request as the filter_info object, which is read back below.
    info.filter = {{"doc_type", "pdf"}};
    TessaroMgr::instance()->showTip(info);
    ASSERT_TRUE(answers.waitFor(1));
    // The count comes before the body: lastBody() shows only the newest request and would hide an
    // extra one.
    ASSERT_EQ(m_server.postCount(), 1);
    const QJsonObject body = lastBody();
    EXPECT_EQ(body.value("channel_code").toString(), "PXY001");
    EXPECT_TRUE(body.value("rmsp").toString().startsWith("gravelin_appoperationpanel_9.1.0.42"));
    EXPECT_EQ(body.value("filter_info").toObject().value("doc_type").toString(), "pdf");
    EXPECT_EQ(body.value("pay_source").toString(), "cs01");
    // waitFor(1) returns at the first answer. Only after the loop has gone quiet does the list
    // prove that no second one followed.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultNativeWindow});

    // A failed request is not retried: one POST, one answer.
    m_server.clearRequests();
    KNorvaneDevFault failing = KNorvaneDevFault::httpStatus(500);
    failing.times = -1;
    m_server.setFault("PXY002", failing);
    TipAnswers failed;
    oppanel::TipInfo second = failed.tip("PXY002");
    TessaroMgr::instance()->showTip(second);
    ASSERT_TRUE(failed.waitFor(1));
    // A retry could be sent after the answer, so the POSTs are counted once nothing is pending any
    // more.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(failed.results(), QList<int>{oppanel::TipResultNetworkError});
    EXPECT_EQ(m_server.postCount(), 1);
}

TEST_F(TipProxy, TimeoutAnswersOnceAndTheLateReplyIsDropped)
{
    // The tip gives up after 150 ms while the server holds its reply for 450 ms, so the timer wins
    // by about 300 ms and the reply meets a tip that has already answered.
    platform::tuning::tipRequestTimeoutMs().set(150);
    writeTip("PXY003", widgetElement());
    m_server.setFault("PXY003", KNorvaneDevFault::delayed(450));
    TipAnswers answers;
    oppanel::TipInfo info = answers.tip("PXY003");
    TessaroMgr::instance()->showTip(info);
    ASSERT_TRUE(answers.waitFor(1, 2000));
    // This is the timer's answer. The same comparison is made again after the late reply to show
    // that the list did not grow.
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultNetworkError});
    // The client's own answer (its timeout or the late reply) comes after the timer.
    ASSERT_TRUE(waitUntil([] { return logContains("late norvane answer dropped"); }, 3000));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultNetworkError});
}

// Each row is handed straight to the proxy, and both the single result and the log line are
// compared, because several rows share the same result code.
TEST_F(TipProxy, AnswerStatusAndContentDecideTheResult)
{
    // A usable object for the tip's own code. It stands second in one row to show that the proxy
    // judges the answer by its first object and does not search on.
    const QJsonObject widget = QJsonObject{{"channel_code", "PXY004"}, {"type", "widget"}};
    struct Case
    {
        const char* name;
        NorVaneStatus status;
        QList<QJsonObject> objects;
        int result;
        const char* log;
    };
    // A status other than Success is a network error. Success with nothing in first place is an
    // invalid configuration. An unknown type passes both checks and fails only when a wrapper has
    // to be made.
    const Case cases[] = {
        {"data invalid",
         NorVaneStatus::DataInvalidate,
         {},
         oppanel::TipResultNetworkError,
         "invalid norvane config, norvane_status = 253"},
        {"network error",
         NorVaneStatus::NetworkError,
         {},
         oppanel::TipResultNetworkError,
         "invalid norvane config, norvane_status = 254"},
        {"timeout",
         NorVaneStatus::Timeout,
         {},
         oppanel::TipResultNetworkError,
         "invalid norvane config, norvane_status = 255"},
        {"no objects",
         NorVaneStatus::Success,
         {},
         oppanel::TipResultInvalidConfig,
         "norvane response data is empty"},
        {"first object empty",
         NorVaneStatus::Success,
         {QJsonObject(), widget},
         oppanel::TipResultInvalidConfig,
         "norvane response data is empty"},
        {"unknown type",
         NorVaneStatus::Success,
         {QJsonObject{{"channel_code", "PXY004"}, {"type", "banner"}}},
         oppanel::TipResultWrapperFailed,
         "unkown tip type"},
    };
    for (const Case& c : cases) {
        // Two rows expect the same message, so a line left from the round before would satisfy the
        // next one.
        clearCapturedLog();
        TipAnswers answers;
        KOperationTipProxy* proxy = makeProxy(answers.tip("PXY004"));
        ASSERT_NE(proxy, nullptr);
        // show() queues a real request. The event loop has not run when the next line hands in the
        // row's answer, so that answer arrives first.
        proxy->show();
        proxy->getNorvaneDataResponse(c.status, c.objects);
        ASSERT_TRUE(waitUntilQuiet()); // the queued request's own answer finds the tip answered
        EXPECT_EQ(answers.results(), QList<int>{c.result}) << c.name;
        EXPECT_TRUE(logContains(QLatin1String(c.log))) << c.name;
        if (c.result == oppanel::TipResultWrapperFailed)
            EXPECT_TRUE(logContains("create tip wrapper failed"));
        // The proxy is the host's child and would otherwise live on into the next round.
        delete proxy;
    }
}

TEST_F(TipProxy, CloseBeforeTheAnswerEndsWithGenericResultOnce)
{
    writeTip("PXY005", widgetElement());
    // The delay leaves time to close the proxy after its request has gone out and before the reply
    // is back.
    m_server.setFault("PXY005", KNorvaneDevFault::delayed(150));
    TipAnswers answers;
    KOperationTipProxy* proxy = makeProxy(answers.tip("PXY005"));
    proxy->show();
    // Makes sure that close() meets a request under way and not one that is still queued.
    ASSERT_TRUE(waitForPosts(1));
    proxy->close("caller");
    ASSERT_TRUE(answers.waitFor(1));
    // The delayed reply has to come in before the log is read: it is the reply, finding the tip no
    // longer wanted, that writes the line checked below.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultGeneric});
    EXPECT_TRUE(logContains("not need to show tip continue, needvisible=false, tipWrapper is null"));
}

TEST_F(TipProxy, TwoShowsBeforeTheAnswerShowTheTipOnce)
{
    writeTip("PXY006", widgetElement());
    TipAnswers answers;
    oppanel::TipInfo info = answers.tip("PXY006");
    int delivered = 0;
    KOperationTipProxy* proxy = makeProxy(info);
    // A widget adds 1 and a null adds 100, so one number tells the outcomes apart: 1 is right, 2 a
    // double delivery, 100 or more a null.
    proxy->requestWidget([&](QWidget* widget) { delivered += widget ? 1 : 100; });
    // No event has been processed since requestWidget(), so this second call finds the first
    // request still unanswered and must join it.
    proxy->show();
    ASSERT_TRUE(answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultNativeWindow});
    EXPECT_EQ(delivered, 1);
    ASSERT_NE(proxy->wrapper(), nullptr);
    EXPECT_FALSE(proxy->show()); // straight to the wrapper: nothing more is answered
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.answers.size(), 1);
}

// The running POST count tells where a tip was served from: unchanged means the cache, one more
// means the server.
TEST_F(TipProxy, PrefetchedEntriesServeTipsByTheirPolicy)
{
    writeTip("PFA001", widgetElement());
    writeTip("PFB001", widgetElement());
    TessaroMgr* mgr = TessaroMgr::instance();
    mgr->prequest({"PFA001", "PFB001"}, oppanel::RemoveAfterFirstUse, {{"scene", "start"}},
                  {{"pay_source", "pre"}});
    // Both codes went out in one request and come back in one answer, so waiting for the second is
    // enough for both.
    ASSERT_TRUE(waitUntil([&] { return mgr->prequestObject()->cachedConfig("PFB001").has_value(); }));
    ASSERT_EQ(m_server.postCount(), 1);
    const QJsonObject body = lastBody();
    EXPECT_EQ(body.value("channel_code").toString(), "PFA001;PFB001");
    EXPECT_TRUE(body.value("rmsp").toString().startsWith("gravelin_appoperationpanel_prequest_"));
    EXPECT_EQ(body.value("filter_info").toObject().value("scene").toString(), "start");
    EXPECT_EQ(body.value("pay_source").toString(), "pre");

    // Policy 0 serves one tip; without the entry a tip that may not ask gets -988.
    TipAnswers first;
    oppanel::TipInfo info = first.tip("PFA001");
    // With 0 the tip may not ask the server, so a native window as result can only come from the
    // prefetched entry.
    info.requestWhenNoCache = 0;
    mgr->showTip(info);
    ASSERT_TRUE(first.waitFor(1));
    EXPECT_EQ(first.results(), QList<int>{oppanel::TipResultNativeWindow});
    EXPECT_TRUE(logContains("PFA001 use prequest cache"));
    // The policy removed the entry on its first use, which is what makes the next tip fail.
    EXPECT_FALSE(mgr->prequestObject()->cachedConfig("PFA001").has_value());
    TipAnswers refused;
    oppanel::TipInfo again = refused.tip("PFA001");
    again.requestWhenNoCache = 0;
    mgr->showTip(again);
    ASSERT_TRUE(refused.waitFor(1));
    EXPECT_EQ(refused.results(), QList<int>{oppanel::TipResultNotPrefetched});
    // Still the prefetch alone: neither the served tip nor the refused one sent anything.
    EXPECT_EQ(m_server.postCount(), 1);
    TipAnswers asked;
    // The same code with requestWhenNoCache left at its default is allowed to ask, which makes the
    // second POST.
    oppanel::TipInfo asking = asked.tip("PFA001");
    mgr->showTip(asking);
    ASSERT_TRUE(asked.waitFor(1));
    EXPECT_EQ(m_server.postCount(), 2);

    // A kept entry serves every tip.
    mgr->prequest({"PFB001"}, oppanel::KeepUntilReplaced, {}, {});
    ASSERT_TRUE(waitForPosts(3));
    // PFB001 still has its entry from the first prefetch, so has_value() would be true at once.
    // Only the changed policy shows that the new entry has replaced the old one.
    ASSERT_TRUE(waitUntil([&] {
        const auto entry = mgr->prequestObject()->cachedConfig("PFB001");
        return entry && entry->policy == oppanel::KeepUntilReplaced;
    }));
    // Two rounds are needed, since an entry removed at its first use would pass a single one.
    for (int i = 0; i < 2; ++i) {
        TipAnswers kept;
        oppanel::TipInfo tip = kept.tip("PFB001");
        tip.requestWhenNoCache = 0;
        mgr->showTip(tip);
        ASSERT_TRUE(kept.waitFor(1));
        ASSERT_TRUE(waitUntilQuiet());
        EXPECT_EQ(kept.results(), QList<int>{oppanel::TipResultNativeWindow}) << i;
    }
    EXPECT_EQ(m_server.postCount(), 3);
}

// A prefetch may be answered from the client's cache, and a failed one is not
// tried again.
TEST_F(TipProxy, APrefetchUsesTheCacheAndIsNotRetried)
{
    writeTip("PFC001", widgetElement());
    TessaroMgr* mgr = TessaroMgr::instance();
    const auto fetched = [&] { return mgr->prequestObject()->cachedConfig("PFC001").has_value(); };
    mgr->prequest({"PFC001"}, oppanel::KeepUntilReplaced, {}, {});
    ASSERT_TRUE(waitUntil(fetched));
    // Empties the prefetch cache only. The client keeps its own copy of the answer, so the next
    // prefetch fills the entry again without a second POST.
    mgr->prequestObject()->removeCache("PFC001");
    mgr->prequest({"PFC001"}, oppanel::KeepUntilReplaced, {}, {});
    ASSERT_TRUE(waitUntil(fetched));
    EXPECT_EQ(m_server.postCount(), 1) << "the repeated prefetch was sent again";

    KNorvaneDevFault failing = KNorvaneDevFault::httpStatus(500);
    failing.times = -1;
    m_server.setFault("PFD001", failing);
    mgr->prequest({"PFD001"}, oppanel::KeepUntilReplaced, {}, {});
    ASSERT_TRUE(waitForPosts(2));
    ASSERT_TRUE(waitUntilQuiet()) << "the failed prefetch waits to be tried again";
    // One POST for PFC001 and one for PFD001; a third would be a retry.
    EXPECT_EQ(m_server.postCount(), 2);
    EXPECT_FALSE(mgr->prequestObject()->cachedConfig("PFD001").has_value());
}

// Calls the receiver directly, with no request behind it, so that it can be given objects a server
// answer would not normally hold.
TEST_F(TipProxy, PrefetchAnswerKeepsOnlyObjectsWithAChannelCode)
{
    oppanel::KOperationNorvanePrequestPrivate receiver;
    // The object itself has a channel code, so it is the status alone that keeps it out.
    receiver.onNorvaneResponsed(oppanel::KeepUntilReplaced, NorVaneStatus::NetworkError,
                                {QJsonObject{{"channel_code", "X"}}});
    EXPECT_TRUE(receiver.entries.isEmpty());
    EXPECT_TRUE(logContains("invalid norvane config, norvane_status = 254"));
    receiver.onNorvaneResponsed(oppanel::KeepUntilReplaced, NorVaneStatus::Success, {});
    EXPECT_TRUE(logContains("empty norvane config"));
    // One object without a code stands before a good one: the first is logged and skipped and must
    // not stop the second from being stored.
    receiver.onNorvaneResponsed(
        oppanel::RemoveAfterFirstUse, NorVaneStatus::Success,
        {QJsonObject{{"type", "widget"}}, QJsonObject{{"channel_code", "B"}, {"n", 1}}});
    EXPECT_TRUE(logContains("empty channel code"));
    ASSERT_EQ(receiver.entries.keys(), QStringList{"B"});
    EXPECT_EQ(receiver.entries.value("B").object.value("n").toInt(), 1);
    // The same code again replaces the entry as a whole: n goes from 1 to 2 and the policy changes
    // with it.
    receiver.onNorvaneResponsed(oppanel::KeepUntilReplaced, NorVaneStatus::Success,
                                {QJsonObject{{"channel_code", "B"}, {"n", 2}}});
    EXPECT_EQ(receiver.entries.value("B").policy, oppanel::KeepUntilReplaced);
    EXPECT_EQ(receiver.entries.value("B").object.value("n").toInt(), 2);
}

TEST_F(TipProxy, InvalidTextKeysOfAWidgetRequestAnswerOnce)
{
    TipAnswers answers;
    oppanel::TipInfo info = answers.tip("PXY008");
    info.parent = m_host.get();
    // The key in this map is not an accepted one. The request is refused before anything is sent,
    // so there is one answer, no POST and no call of the widget function, not even with null.
    info.params = {{"textReplaceMap", QVariantMap{{"name", "x"}}}};
    int delivered = 0;
    TessaroMgr::instance()->getOperationWidget(&answers, info, [&](QWidget*) { ++delivered; });
    ASSERT_TRUE(answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultInvalidConfig});
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(m_server.postCount(), 0);
}

// A tip whose host widget goes while the tip is open, or still on its way,
// answers its requester once; a tip that had answered says nothing more.
TEST_F(TipProxy, ATipWhoseHostGoesAnswersOnce)
{
    const QJsonObject dialog{
        {"win_style", "win_native"},
        {"win_title", "Keep your files"},
        {"win_explain", "Back up to the cloud."},
        {"button_list",
         QJsonArray{QJsonObject{
             {"sub_material_btn_config", QJsonObject{{"text", "Later"}, {"jump_mode", "close_win"}}}}}}};
    const QJsonObject toast{
        {"style", "common"},
        {"common", QJsonObject{{"icon", "vip_crown"},
                               {"sub_material_btn_config", QJsonObject{{"text", "Renew"}}},
                               {"content_list", QJsonArray{QJsonObject{{"text", "Members export faster"},
                                                                       {"style", "KLiteLabel_Toast"}}}}}}};
    struct Case
    {
        const char* name;
        int type;
        QJsonObject element; // empty: the configuration is still on its way
        // The caller closes the tip before the host goes. The answer then comes from close(), and
        // the end of the host must not add another.
        bool closedFirst;
        QList<int> results;
    };
    const Case cases[] = {
        {"open dialog",
         oppanel::TipTypeDialog,
         QJsonObject{{"type", "dialog"}, {"dialog", dialog}},
         false,
         {oppanel::TipResultGeneric}},
        {"open toast",
         oppanel::TipTypeToast,
         QJsonObject{{"type", "toast"}, {"toast", toast}},
         false,
         {oppanel::TipResultGeneric}},
        {"configuration on its way",
         oppanel::TipTypeToast,
         QJsonObject(),
         false,
         {oppanel::TipResultGeneric}},
        {"closed toast", oppanel::TipTypeToast, QJsonObject{{"type", "toast"}, {"toast", toast}}, true, {2}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A code of its own for each round, PXYH1, PXYH2 and so on, keeps the delay set for one
        // case from reaching another.
        const QString code = QStringLiteral("PXYH%1").arg(++round);
        if (c.element.isEmpty()) {
            writeTip(code, widgetElement());
            m_server.setFault(code, KNorvaneDevFault::delayed(150));
        }
        // The round before destroyed the host, so a new one is needed before anything can be
        // parented to it.
        if (!m_host)
            m_host = std::make_unique<QWidget>();
        m_host->show();
        TipAnswers answers;
        oppanel::TipInfo info = answers.tip(code, c.type);
        info.parent = m_host.get();
        info.modal = false;
        KOperationTipProxy* proxy = makeProxy(info);
        ASSERT_NE(proxy, nullptr);
        // Requests add up over the rounds, so the wait below is for one more than the count now.
        const int posts = m_server.postCount();
        proxy->show();
        // An empty element leaves the answer to the delayed server, so the host goes while the
        // request is out. Otherwise the configuration is handed in here and the tip is open at
        // once.
        if (c.element.isEmpty()) {
            ASSERT_TRUE(waitForPosts(posts + 1));
        } else {
            QJsonObject object = c.element;
            object.insert("channel_code", code);
            proxy->getNorvaneDataResponse(NorVaneStatus::Success, {object});
            ASSERT_NE(proxy->wrapper(), nullptr);
            // An open tip still owes its answer; one given already would hide whether the host's
            // end gives it.
            EXPECT_TRUE(answers.answers.isEmpty());
        }
        if (c.closedFirst)
            proxy->close("caller");
        m_host.reset();                // the proxy, the wrapper and the tip's widget go with it
        ASSERT_TRUE(waitUntilQuiet()); // a late configuration finds nobody to show
        EXPECT_EQ(answers.results(), c.results);
    }
}

} // namespace
