// A host feature's operation request from the promotion handler through the
// controller, the executors, the panel manager, the tip proxy, the host's
// facade, the older client and the scripted server, back to the host's callback.

#include "paneltest.h"

#include "ambrel/ambrelexports.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikpromotionhandler.h"
#include "ambrel/tipresult.h"
#include "knorvanedevfault.h"
#include "oppanel/widgets/koperationwnd.h"
#include "workflow/sessions/kcontrollergetter.h"

#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/plugintesting.h"

#include <QJsonDocument>
#include <QPointer>

using namespace testsupport;
using qlx::promotion::CreateWidgetResult;
using qlx::promotion::ShowDialogResult;

namespace {

// Plays the host feature: it receives its results through a bound member, as a host does.
class HostFeature : public QObject
{
public:
    void onDialog(const ShowDialogResult& result) { dialogs.append(result); }
    void onWidget(const CreateWidgetResult& result)
    {
        widgets.append(result);
        // Tracked apart from the result, whose raw pointer would dangle once the widget is
        // deleted. The QPointer turns null instead.
        widgetObjects.append(result.widget);
    }

    // Binds the result to this object and its member. Each callback fills its own list, and
    // answers() adds the lists up.
    Ambrel::ShowDialogCallback dialogCallback() { return {this, &HostFeature::onDialog}; }
    Ambrel::CreateWidgetCallback widgetCallback() { return {this, &HostFeature::onWidget}; }

    // Counts both kinds together, so an answer through the wrong callback is noticed as well.
    int answers() const { return dialogs.size() + widgets.size(); }
    // The first answer, then whatever was already on its way: the call's one
    // answer is the session's to keep.
    bool waitForOneAnswer()
    {
        // Ends as soon as the first answer is there. Draining afterwards lets a second one that is
        // already posted arrive, which makes the count 2 and the result false; with no answer by
        // the deadline it is false too.
        const bool one = waitUntil([this] { return answers() > 0; }, kDeadlineMs);
        drainPostedEvents();
        return one && answers() == 1;
    }

    QList<ShowDialogResult> dialogs;
    QList<CreateWidgetResult> widgets;
    // Filled together with `widgets`, so the same index belongs to the same answer.
    QList<QPointer<QWidget>> widgetObjects;

private:
    // Bounds only a failure.
    static constexpr int kDeadlineMs = 30000;
};

class PromotionRoad : public PanelTest
{
protected:
    Ambrel::IKPromotionHandler* handler()
    {
        // A missing getter gives a null handler, which the first test checks for before using it.
        Ambrel::IKHandlerGetter* getter = createHandlerGetter();
        return getter ? getter->getPromotionHandler() : nullptr;
    }

    // A complete request whose parent is the fixture's current host widget. The pointer is read on
    // every call, so a test that replaces m_host has to build its request afterwards.
    ophelper::OpParam request(const QString& code, int tipType = oppanel::TipTypeWidget)
    {
        ophelper::OpParam param;
        param.funcId = QStringLiteral("promotion_common");
        param.src = QStringLiteral("toolbar");
        param.key = code;
        param.tipType = tipType;
        param.parent = m_host.get();
        return param;
    }

    QByteArray lastBody() const
    {
        // Empty when nothing was posted, so a check on the content fails with a message and does
        // not read from an empty list.
        const auto requests = m_server.requests();
        return requests.isEmpty() ? QByteArray() : requests.last().body;
    }
};

TEST_F(PromotionRoad, ShowDialogIsAnsweredOnceWithThePanelsResult)
{
    writeTip(QStringLiteral("AMBRDLG001"), widgetElement());
    HostFeature host;

    ASSERT_NE(handler(), nullptr);
    EXPECT_TRUE(handler()->showDialog(request(QStringLiteral("AMBRDLG001")), host.dialogCallback()));
    // The call only accepts the request. Nothing may reach the host before control returns to the
    // event loop.
    EXPECT_EQ(host.answers(), 0);
    ASSERT_TRUE(host.waitForOneAnswer());
    EXPECT_EQ(host.dialogs[0].result, oppanel::TipResultNativeWindow);
    EXPECT_EQ(host.dialogs[0].errorCode, 0);
    EXPECT_EQ(host.dialogs[0].message, QStringLiteral("AMBRDLG001"));
    // The manifest of the asking function gave the request filter.
    EXPECT_EQ(m_server.postCount(), 1);
    EXPECT_TRUE(lastBody().contains("app_start")) << lastBody().constData();
}

TEST_F(PromotionRoad, FilterFromTheRequestsParamsWhenTheManifestHasNone)
{
    writeTip(QStringLiteral("AMBRPRM001"), widgetElement());
    HostFeature host;
    ophelper::OpParam param = request(QStringLiteral("AMBRPRM001"));
    // The filter travels inside the request's own params, and its scene value must turn up in the
    // body sent to the server.
    param.params.insert(QStringLiteral("norvaneFilter"), QVariantMap{{"scene", "from_params"}});

    EXPECT_TRUE(handler()->showDialog(param, host.dialogCallback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    EXPECT_TRUE(lastBody().contains("from_params")) << lastBody().constData();
}

TEST_F(PromotionRoad, RequestsSourceFilterAndParamsReachTheTipsEvents)
{
    HostFeature host;
    ophelper::OpParam param = request(QStringLiteral("AMBRDLG001"));
    // No tip is written for this code, so the panel has nothing to show and must answer with an
    // invalid configuration.
    param.key = QStringLiteral("AMBRNONE01"); // no configuration: the tip fails and reports it
    param.params.insert(QStringLiteral("extraCollectInfo"), QVariantMap{{"entry", "ribbon"}});
    param.params.insert(QStringLiteral("norvaneFilter"), QVariantMap{{"scene", "from_params"}});

    EXPECT_TRUE(handler()->showDialog(param, host.dialogCallback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    EXPECT_EQ(host.dialogs[0].result, oppanel::TipResultInvalidConfig);
    // Narrows the captured events to those whose action is "show_failed"; exactly one may be left,
    // so the failure is reported once.
    const QList<CapturedEvent> failed =
        eventsWith(m_events.named(QStringLiteral("vas_module_win")), QStringLiteral("vas_module_win"),
                   QStringLiteral("action"), QStringLiteral("show_failed"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(fieldValue(failed[0], QStringLiteral("src")), QStringLiteral("toolbar"));
    // The contents of the two maps arrive as fields of their own: {"entry": "ribbon"} becomes the
    // field entry, not a nested extraCollectInfo. The same goes for the filter's scene.
    EXPECT_EQ(fieldValue(failed[0], QStringLiteral("entry")), QStringLiteral("ribbon"));
    EXPECT_EQ(fieldValue(failed[0], QStringLiteral("scene")), QStringLiteral("from_params"));
}

// One row of the failure table: arrange() sets up the fault just before the request, and the last
// four fields are what the host must see.
struct FailureCase
{
    const char* name;
    const char* code;
    std::function<void()> arrange;
    int tipType;
    bool accepted;
    int result;
    int errorCode;
    QString message; // empty: the channel code
};

TEST_F(PromotionRoad, ShowDialogFailuresAreEachAnsweredOnce)
{
    QJsonObject unknownType = widgetElement();
    unknownType.insert(QStringLiteral("type"), QStringLiteral("hologram"));
    // Each row has its own code, so a fault or a configuration set for one row does not touch the
    // others.
    const FailureCase cases[] = {
        {"network error", "AMBRNET001",
         [this] { m_server.setFault(QStringLiteral("AMBRNET001"), KNorvaneDevFault::httpStatus(500)); },
         oppanel::TipTypeWidget, true, oppanel::TipResultNetworkError, 0, QString()},
        {"unknown configuration type", "AMBRUNK001",
         [this, unknownType] { writeTip(QStringLiteral("AMBRUNK001"), unknownType); }, oppanel::TipTypeWidget,
         true, oppanel::TipResultWrapperFailed, 0, QString()},
        {"no tip type", "AMBRTYP001", [] {}, oppanel::TipTypeNone, true, oppanel::TipResultNoType, 0,
         QString()},
        {"panel manager unreachable", "AMBRMGR001",
         [] { platform::testing::setPluginManagerAvailable(false); }, oppanel::TipTypeWidget, false, 3, -799,
         QStringLiteral("get IAppOperationPanelMgr failed")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        HostFeature host;
        const QString code = QString::fromLatin1(c.code);

        // Acceptance and answer are separate: the row without a panel manager is refused with
        // false, yet its callback is still called once. A host must not answer itself on false.
        EXPECT_EQ(handler()->showDialog(request(code, c.tipType), host.dialogCallback()), c.accepted);
        ASSERT_TRUE(host.waitForOneAnswer());
        EXPECT_EQ(host.dialogs[0].result, c.result);
        EXPECT_EQ(host.dialogs[0].errorCode, c.errorCode);
        // Rows with an empty message expect the code they asked for. Only the unreachable panel
        // manager brings a text of its own.
        EXPECT_EQ(host.dialogs[0].message, c.message.isEmpty() ? code : c.message);
        // Undoes what the last row arranged; for the other rows it changes nothing.
        platform::testing::setPluginManagerAvailable(true);
    }
}

TEST_F(PromotionRoad, WithoutAControllerTheHostIsAnsweredAtOnce)
{
    // The creator hands out a null controller, so the request ends before any executor can run.
    KControllerGetter::setCreator<ophelper::OpParam>(
        []() -> std::shared_ptr<KAsyncInvocationController<ophelper::OpParam>> { return nullptr; });
    HostFeature host;

    EXPECT_FALSE(handler()->showDialog(request(QStringLiteral("AMBRDLG001")), host.dialogCallback()));
    // Checked before any event is processed: unlike a failure further down the road, this answer
    // arrives inside the call. The wait after it then shows that no second one follows.
    EXPECT_EQ(host.answers(), 1);
    EXPECT_TRUE(host.waitForOneAnswer());
    EXPECT_EQ(host.dialogs[0].errorCode, -999);
    EXPECT_EQ(host.dialogs[0].message, QStringLiteral("build controller failed"));
    EXPECT_EQ(m_server.postCount(), 0);
}

TEST_F(PromotionRoad, ParentClosedWhileThePanelIsPendingEndsTheCall)
{
    // The delay of 300 ms keeps the reply outstanding while the parent is destroyed.
    KNorvaneDevFault slow = KNorvaneDevFault::delayed(300);
    m_server.setFault(QStringLiteral("AMBRDLG001"), slow);
    writeTip(QStringLiteral("AMBRDLG001"), widgetElement());
    HostFeature host;

    EXPECT_TRUE(handler()->showDialog(request(QStringLiteral("AMBRDLG001")), host.dialogCallback()));
    // The request must have reached the server before the parent goes; otherwise the test would
    // end a call that is not yet waiting for a reply.
    ASSERT_TRUE(waitForPosts(1));
    // Destroys the parent widget the request points to. The host still gets one answer, with its
    // own error code of -1000.
    m_host.reset();
    ASSERT_TRUE(host.waitForOneAnswer());
    EXPECT_EQ(host.dialogs[0].result, 3);
    EXPECT_EQ(host.dialogs[0].errorCode, -1000);
    EXPECT_EQ(host.dialogs[0].message, QStringLiteral("parent widget destroyed"));

    // The scenario is free again: the same request is served (whatever the panel then answers).
    m_host = std::make_unique<QWidget>();
    // Without the delay the second request is answered promptly. Its parent is the new m_host,
    // since request() reads the pointer again.
    m_server.clearFault(QStringLiteral("AMBRDLG001"));
    HostFeature again;
    EXPECT_TRUE(handler()->showDialog(request(QStringLiteral("AMBRDLG001")), again.dialogCallback()));
    // Only the number of answers matters here: had the ended call still blocked the scenario, this
    // request would get none.
    EXPECT_TRUE(again.waitForOneAnswer());
}

TEST_F(PromotionRoad, CreateWidgetDeliversTheNativeWindowOnce)
{
    writeTip(QStringLiteral("AMBRWID001"), widgetElement(QStringLiteral("Go premium")));
    HostFeature host;

    EXPECT_TRUE(handler()->createWidget(request(QStringLiteral("AMBRWID001")), host.widgetCallback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    ASSERT_EQ(host.widgets.size(), 1);
    EXPECT_EQ(host.widgets[0].errorCode, 0);
    EXPECT_TRUE(host.widgets[0].message.isEmpty());
    // Looks at the tracked pointer, so it also shows that the widget is still alive after the
    // remaining events were handled.
    ASSERT_FALSE(host.widgetObjects[0].isNull());
    EXPECT_NE(qobject_cast<KOperationWnd*>(host.widgetObjects[0].data()), nullptr);
    // The new window is a child of the request's parent, so Qt deletes it together with the host
    // widget.
    EXPECT_EQ(host.widgetObjects[0]->parentWidget(), m_host.get());
}

TEST_F(PromotionRoad, CreateWidgetWhoseTipEndsWithoutAWidgetIsAnsweredWithTheTipsCode)
{
    QJsonObject unknownType = widgetElement();
    unknownType.insert(QStringLiteral("type"), QStringLiteral("hologram"));
    writeTip(QStringLiteral("AMBRUNK002"), unknownType);
    m_server.setFault(QStringLiteral("AMBRNET002"), KNorvaneDevFault::httpStatus(500));
    struct Case
    {
        const char* code;
        bool parent;
        int errorCode;
    };
    // The first two rows fail through the configuration and the fault set above. The third has
    // neither and fails for want of a parent, with the generic code.
    const Case cases[] = {
        {"AMBRUNK002", true, oppanel::TipResultWrapperFailed},
        {"AMBRNET002", true, oppanel::TipResultNetworkError},
        {"AMBRNOP002", false, oppanel::TipResultGeneric},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HostFeature host;
        ophelper::OpParam param = request(QString::fromLatin1(c.code));
        if (!c.parent)
            param.parent = nullptr;

        EXPECT_TRUE(handler()->createWidget(param, host.widgetCallback()));
        ASSERT_TRUE(host.waitForOneAnswer());
        // The host always gets an answer it can read: a null widget, the tip's result as the error
        // code and the requested code as the message.
        EXPECT_EQ(host.widgets[0].widget, nullptr);
        EXPECT_EQ(host.widgets[0].errorCode, c.errorCode);
        EXPECT_EQ(host.widgets[0].message, QString::fromLatin1(c.code));
    }
}

TEST_F(PromotionRoad, DuplicateOfAPendingRequestIsNeverAnswered)
{
    // The delay keeps the first request pending while the second is made; without a pending one
    // there would be no duplicate.
    m_server.setFault(QStringLiteral("AMBRDLG001"), KNorvaneDevFault::delayed(100));
    writeTip(QStringLiteral("AMBRDLG001"), widgetElement());
    HostFeature first;
    HostFeature second;
    ophelper::OpParam other = request(QStringLiteral("AMBRDLG001"));
    // The extra parameter does not make it a different request: it still counts as a duplicate of
    // the pending one.
    other.params.insert(QStringLiteral("x"), 1);

    EXPECT_TRUE(handler()->showDialog(request(QStringLiteral("AMBRDLG001")), first.dialogCallback()));
    // A duplicate is accepted with true although its callback will not be called, so true alone
    // does not promise an answer.
    EXPECT_TRUE(handler()->showDialog(other, second.dialogCallback()));
    ASSERT_TRUE(first.waitForOneAnswer());
    // Checked after the first host was answered and the posted events were handled, so an answer
    // sent along with the first would show. The single post confirms that the duplicate did not
    // reach the server.
    EXPECT_EQ(second.answers(), 0);
    EXPECT_EQ(m_server.postCount(), 1);
}

} // namespace
