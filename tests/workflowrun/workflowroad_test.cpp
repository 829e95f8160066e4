// A host function's workflow from the promotion handler's runWorkflow through the workflow controller, a
// call session and the workflow executor, its login step on the account service and its operation step on
// the panels, the older client and the scripted server, back to the host's bound member.

#include "paneltest.h"

#include "ambrel/ambrelexports.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikpromotionhandler.h"
#include "ambrel/tipresult.h"
#include "core/ambrelmgr.h"
#include "knorvanedevfault.h"
#include "oppanel/widgets/koperationpopupnpswidget.h"
#include "workflow/config/kprivilegeconfigmgr.h"
#include "workflow/sessions/kcontrollergetter.h"

#include "support/eventloop.h"
#include "support/logcapture.h"

#include "rimdol/accountcallbacktask.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"
#include "testing/hosttesting.h"
#include "testing/loginwindowtesting.h"
#include "testing/plugintesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>

#include <algorithm>

using namespace testsupport;
using qlx::priv::WorkflowResult;

namespace {

// Message of a run that reached an end node. It goes with result 0 as well as -1, so it tells that
// the route was completed, not that the steps succeeded.
const char kCompleted[] = "lead to end node, workflow has been completed successfully.";

// The templates differ in what a failed step leads to. login_then_end has no default rule, so
// anything but success finds no target, while login_operation_flow sends the other answers to the
// end. The end node of retry_loop is never reached; it is there because a template without one is
// invalid. standard_operation_flow is the id the executor falls back to.
const char kTemplates[] = R"({"workflowtemplates": [
    {"id": "standard_operation_flow", "rootnode": "operation", "nodes": [
        {"id": "operation", "type": "operation", "routerules": [{"condition": "default", "target": "end"}]},
        {"id": "end", "type": "end"}]},
    {"id": "login_then_end", "rootnode": "login", "nodes": [
        {"id": "login", "type": "loginverify", "routerules": [{"condition": "${result}==success", "target": "end"}]},
        {"id": "end", "type": "end"}]},
    {"id": "login_operation_flow", "rootnode": "login", "nodes": [
        {"id": "login", "type": "loginverify", "routerules": [
            {"condition": "${result}==success", "target": "operation"}, {"condition": "default", "target": "end"}]},
        {"id": "operation", "type": "operation", "routerules": [{"condition": "default", "target": "end"}]},
        {"id": "end", "type": "end"}]},
    {"id": "operation_routed", "rootnode": "operation", "nodes": [
        {"id": "operation", "type": "operation", "routerules": [
            {"condition": "${result}==success", "target": "login"}, {"condition": "default", "target": "end"}]},
        {"id": "login", "type": "loginverify", "routerules": [{"condition": "default", "target": "end"}]},
        {"id": "end", "type": "end"}]},
    {"id": "retry_loop", "rootnode": "a", "nodes": [
        {"id": "a", "type": "loginverify", "routerules": [{"condition": "default", "target": "b"}]},
        {"id": "b", "type": "loginverify", "routerules": [{"condition": "default", "target": "a"}]},
        {"id": "end", "type": "end"}]}
]})";

// Maps a function to its template. The key wf_undefined_p is found for funcId wf_undefined at
// position p, whereas wf_login is found without a suffix although its requests carry the same
// position. tpl_x is deliberately absent from kTemplates.
const char kManifests[] = R"({"manifests": {
    "wf_login": {"privCheckPoint": {"wfTemplateId": "login_then_end"}},
    "wf_login_op": {"privCheckPoint": {"wfTemplateId": "login_operation_flow"}},
    "wf_loop": {"privCheckPoint": {"wfTemplateId": "retry_loop"}},
    "wf_routed": {"privCheckPoint": {"wfTemplateId": "operation_routed"}},
    "wf_undefined_p": {"privCheckPoint": {"wfTemplateId": "tpl_x"}}
}})";

// Plays the host function: results come to a bound member, as to a host.
class HostFunction : public QObject
{
public:
    void onWorkflow(const WorkflowResult& result) { results.append(result); }
    Ambrel::WorkflowCallback callback() { return {this, &HostFunction::onWorkflow}; }

    // The first answer, then whatever was already on its way: the call's one
    // answer is the session's to keep.
    bool waitForOneAnswer()
    {
        // Gives false both when nothing came before the deadline and when draining brought a
        // second answer.
        const bool one = waitUntil([this] { return !results.isEmpty(); }, kDeadlineMs);
        drainPostedEvents();
        return one && results.size() == 1;
    }

    QList<WorkflowResult> results;

private:
    // Bounds only a failure.
    static constexpr int kDeadlineMs = 30000;
};

// Adds the workflow templates and manifests to the panel fixture, which supplies the host window,
// the scripted server and the resource pack used here.
class WorkflowRoad : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        ASSERT_TRUE(m_pack.write(QStringLiteral("cfgs/templates.json"), kTemplates));
        ASSERT_TRUE(m_pack.write(QStringLiteral("cfgs/privmanifests.json"), kManifests));
    }

    // Looks the handler up anew on each call and gives null when there is no getter.
    static Ambrel::IKPromotionHandler* handler()
    {
        Ambrel::IKHandlerGetter* getter = createHandlerGetter();
        return getter ? getter->getPromotionHandler() : nullptr;
    }

    // Source, position and parent are the same for all requests, so two requests with equal funcId
    // and code count as the same scenario. A test that needs both to run must wait for the first
    // answer or change one of the fields.
    qlx::priv::WorkflowParam request(const QString& funcId, const QString& code = QString())
    {
        qlx::priv::WorkflowParam param;
        param.funcId = funcId;
        param.src = QStringLiteral("toolbar");
        param.position = QStringLiteral("p");
        param.code = code;
        param.parent = m_host.get();
        return param;
    }

    // Fits answers without data only; a step that delivers data needs its own checks.
    static void expectResult(const WorkflowResult& result, int code, int errorCode, const QString& message)
    {
        EXPECT_EQ(result.result, code);
        EXPECT_TRUE(result.data.isEmpty());
        EXPECT_EQ(result.errorCode, errorCode);
        EXPECT_EQ(result.message, message);
    }
};

TEST_F(WorkflowRoad, SignedInUserThroughALoginStepToTheEnd)
{
    HostFunction host;
    ASSERT_NE(handler(), nullptr);
    EXPECT_TRUE(handler()->runWorkflow(request("wf_login"), host.callback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    expectResult(host.results[0], 0, 0, kCompleted);
    // The user is already signed in, so the login step succeeds with 0 and the login window is not
    // asked for.
    EXPECT_TRUE(platform::testing::accountSdk()->loginRequests().isEmpty());
}

TEST_F(WorkflowRoad, FunctionWithoutTemplateRunsTheDefaultWorkflow)
{
    // The default workflow consists of an operation step, so it needs a tip to show even though
    // this test is about the choice of template.
    writeTip(QStringLiteral("AMBRWGT001"), widgetElement());
    HostFunction host;
    EXPECT_TRUE(handler()->runWorkflow(request("wf_none", "AMBRWGT001"), host.callback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    expectResult(host.results[0], -1, 0, kCompleted);
    EXPECT_TRUE(logHasLine("[KWorkflowExecutor::run] funcid=[wf_none], pluginname=[], can not find workflow "
                           "template id in manifest, using default workflow[standard_operation_flow]",
                           "info", "fendral"));
}

TEST_F(WorkflowRoad, UndefinedTemplateIsAnsweredWithItsErrorLater)
{
    HostFunction host;
    qlx::priv::WorkflowParam param = request("wf_undefined");
    // False does not mean that no answer follows: the host still gets exactly one, on a later
    // turn, so a caller must not report the failure a second time on its own.
    EXPECT_FALSE(handler()->runWorkflow(param, host.callback()));
    EXPECT_TRUE(host.results.isEmpty()) << "answered on a later turn";
    ASSERT_TRUE(host.waitForOneAnswer());
    expectResult(host.results[0], -1, -898,
                 "can not found workflow template with templateid [tpl_x], funcid=[wf_undefined], pos=[p]");
}

TEST_F(WorkflowRoad, RouteBackToADoneStepEndsTheRun)
{
    HostFunction host;
    // For the signed-in user both login steps succeed, and the default rules lead from a to b and
    // back to a, where the run is stopped.
    EXPECT_TRUE(handler()->runWorkflow(request("wf_loop"), host.callback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    expectResult(host.results[0], -1, -899, "route loops back to node [a]");
    // The scenario is free again.
    EXPECT_TRUE(handler()->runWorkflow(request("wf_loop"), host.callback()));
    // An equal request is dropped while the first is pending, so a second result shows that the
    // answered call was released. The list still holds the first answer, hence 2.
    EXPECT_TRUE(waitUntil([&] { return host.results.size() == 2; }));
}

// On "success" the routed template goes on to a login step (a signed-in user: result 0); on "fail" it
// ends with the operation step's own result, -1.
constexpr int kRoutedOnSuccess = 0;
constexpr int kRoutedOnFail = -1;

// The toast's operation button: the panel's positive answer 1.
void clickToastButton()
{
    // Searches all widgets of the application, so the toast's parent does not matter. The cast
    // relies on this name being given to a button. If none is found nothing happens, so callers
    // wait for toastButtonShown first.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->property("qtspyName").toString() == QLatin1String("KOperationToast_button_vip")) {
            static_cast<QAbstractButton*>(widget)->click();
            return;
        }
    }
}

// Looks at visibility as well as the name, because the button can exist before the toast is shown,
// and a click at that moment would come too early.
bool toastButtonShown()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](QWidget* widget) {
        return widget->property("qtspyName").toString() == QLatin1String("KOperationToast_button_vip") &&
               widget->isVisible();
    });
}

// Tip content in nested form: the type names the member that holds the body, toast, and the style
// in it names the member that holds the content, common.
QJsonObject toastElement()
{
    const QJsonObject common{
        {"icon", "tip_info"},
        {"content_list", QJsonArray{QJsonObject{{"style", "toast_text"}, {"text", "Share a fixed layout"}}}},
        {"sub_material_btn_config", QJsonObject{{"text", "Export now"}, {"style", "toast_button"}}}};
    return QJsonObject{{"type", "toast"},
                       {"rec_id", "rec-t"},
                       {"toast", QJsonObject{{"style", "common"}, {"duration", 60}, {"common", common}}}};
}

TEST_F(WorkflowRoad, OperationStepRoutesOnAPositiveAnswerOnly)
{
    struct Case
    {
        const char* name;
        const char* code;
        std::function<void()> arrange;
        int tipType;
        int result;
    };
    // The final result reveals the route taken, since the completed message is the same for both.
    // A click on the toast's button gives 1, which counts as success and goes on to the login
    // step, so 0 is delivered. A shown window gives 0, which is not positive, so the default rule
    // ends the run with -1. The unreachable manager has to stay the last row, because the log
    // check after the loop sees the last row's lines alone.
    const Case cases[] = {
        {"operation button: 1", "AMBRTST001", [this] { writeTip("AMBRTST001", toastElement()); },
         oppanel::TipTypeToast, kRoutedOnSuccess},
        {"native window shown: 0", "AMBRWGT001", [this] { writeTip("AMBRWGT001", widgetElement()); },
         oppanel::TipTypeDialog, kRoutedOnFail},
        {"network error: -990", "AMBRNET001",
         [this] { m_server.setFault(QStringLiteral("AMBRNET001"), KNorvaneDevFault::httpStatus(500)); },
         oppanel::TipTypeDialog, kRoutedOnFail},
        {"no tip type", "AMBRTYP001", [] {}, oppanel::TipTypeNone, kRoutedOnFail},
        {"no channel code", "", [] {}, oppanel::TipTypeDialog, kRoutedOnFail},
        {"panel manager unreachable", "AMBRMGR001",
         [] { platform::testing::setPluginManagerAvailable(false); }, oppanel::TipTypeDialog, kRoutedOnFail},
    };
    m_host->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLog();
        c.arrange();
        HostFunction host;
        qlx::priv::WorkflowParam param = request("wf_routed", QString::fromLatin1(c.code));
        param.tipType = c.tipType;
        EXPECT_TRUE(handler()->runWorkflow(param, host.callback()));
        // A toast answers when its button is clicked, whereas the other rows finish without any
        // user action.
        if (c.tipType == oppanel::TipTypeToast) {
            ASSERT_TRUE(waitUntil(toastButtonShown, 30000));
            clickToastButton();
        }
        ASSERT_TRUE(host.waitForOneAnswer());
        // Error code 0 even in the rows that fail: for the engine the operation step has run and
        // the route has reached its end, so the network error does not surface here.
        expectResult(host.results[0], c.result, 0, kCompleted);
        // Undoes the last row's setting; for the other rows it changes nothing.
        platform::testing::setPluginManagerAvailable(true);
    }
    EXPECT_TRUE(
        logHasLine("[CommonOperationTask::run] get IAppOperationPanelMgr failed", "warning", "fendral"));
}

TEST_F(WorkflowRoad, EmptyCodeIsLoggedAsSuch)
{
    HostFunction host;
    // promotion_common has no entry in kManifests, so the default workflow runs its operation
    // step, here with an empty code. The host is still answered.
    EXPECT_TRUE(handler()->runWorkflow(request("promotion_common"), host.callback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    EXPECT_TRUE(logHasLine("[CommonOperationTask::run] code is emptry", "warning", "fendral"));
}

TEST_F(WorkflowRoad, ClosedSurveyIsAPositiveAnswer)
{
    platform::testing::setDomainUrl("personalweb", "https://personal.example.test");
    m_host->show();
    writeTip(QStringLiteral("AMBRPOP009"),
             QJsonObject{{"type", "popup"}, {"popup", QJsonObject{{"style", "nps"}}}});
    HostFunction host;
    qlx::priv::WorkflowParam param = request("wf_routed", "AMBRPOP009");
    param.tipType = oppanel::TipTypePopup;
    EXPECT_TRUE(handler()->runWorkflow(param, host.callback()));
    // Becomes null by itself when the popup is deleted, which may happen once it has closed.
    QPointer<KOperationPopupNpsWidget> popup;
    ASSERT_TRUE(waitUntil([&] {
        popup = m_host->findChild<KOperationPopupNpsWidget*>();
        return !popup.isNull();
    }));
    // An open survey keeps the step waiting; the answer comes from closing it.
    EXPECT_TRUE(host.results.isEmpty());
    popup->requestClose(); // the survey's close is its positive answer, 2
    ASSERT_TRUE(host.waitForOneAnswer());
    expectResult(host.results[0], kRoutedOnSuccess, 0, kCompleted);
}

TEST_F(WorkflowRoad, ParentWindowClosingEndsTheOperationStep)
{
    // The delayed reply keeps the operation step in flight. Without it the tip could be shown and
    // answered before the window is destroyed, and the run would end with the completed message
    // instead.
    m_server.setFault(QStringLiteral("AMBRDLG001"), KNorvaneDevFault::delayed(300));
    writeTip(QStringLiteral("AMBRDLG001"), widgetElement());
    HostFunction host;
    EXPECT_TRUE(handler()->runWorkflow(request("promotion_common", "AMBRDLG001"), host.callback()));
    // The request must have reached the server before the window goes, otherwise the test would
    // cover a step that has not yet begun its work.
    ASSERT_TRUE(waitForPosts(1));
    m_host.reset();
    ASSERT_TRUE(host.waitForOneAnswer());
    expectResult(host.results[0], -1, -1000, "parent widget destroyed");
}

TEST_F(WorkflowRoad, SignedOutUserLogsInThroughTheLoginWindow)
{
    writeTip(QStringLiteral("AMBRWGT001"), widgetElement());
    platform::testing::setSignedInUser(QString());
    platform::testing::LoginWindowPlay play;
    play.privilegeReadyMs = 10;
    platform::testing::setLoginWindowPlay(play);
    HostFunction host;
    qlx::priv::WorkflowParam param = request("wf_login_op", "AMBRWGT001");
    param.bizSrc = QStringLiteral("vip");
    EXPECT_TRUE(handler()->runWorkflow(param, host.callback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    // The -1 is the operation step's result. Had the run ended after the login, it would be 0, as
    // in the run with a login step alone.
    expectResult(host.results[0], -1, 0, kCompleted);
    const QList<QVariantMap> logins = platform::testing::accountSdk()->loginRequests();
    ASSERT_EQ(logins.size(), 1);
    // Of the request, just bizSrc is passed on to the login window, next to the callback through
    // which it answers; an additional key would fail this check.
    EXPECT_EQ(logins[0].keys(), (QStringList{"bizSrc", "callbackTask"}));
}

TEST_F(WorkflowRoad, SecondRunOfAPendingScenarioIsRefused)
{
    platform::testing::setSignedInUser(QString()); // the login window never answers
    struct Case
    {
        const char* name;
        std::function<void(qlx::priv::WorkflowParam&)> change;
        bool duplicate;
    };
    // A scenario consists of funcId, src, position, pluginName and code. A second request that
    // differs in one of these runs beside the first; one that differs just in bizSrc, tipType or
    // params is refused as a duplicate.
    const Case cases[] = {
        {"same request", [](qlx::priv::WorkflowParam&) {}, true},
        {"login context and parameters",
         [](qlx::priv::WorkflowParam& p) {
             p.bizSrc = "other";
             p.tipType = oppanel::TipTypeToast;
             p.params.insert("a", 1);
         },
         true},
        {"funcId", [](qlx::priv::WorkflowParam& p) { p.funcId = "wf_login_op"; }, false},
        {"src", [](qlx::priv::WorkflowParam& p) { p.src = "menu"; }, false},
        {"position", [](qlx::priv::WorkflowParam& p) { p.position = "q"; }, false},
        {"pluginName", [](qlx::priv::WorkflowParam& p) { p.pluginName = "plugA"; }, false},
        {"code", [](qlx::priv::WorkflowParam& p) { p.code = "AMBROTHER1"; }, false},
    };
    // Counts the calls still open in the shared controller, or gives -1 without a controller. The
    // difference before and after is then 0, which matches neither expected value, so a missing
    // controller cannot pass unnoticed.
    const auto pending = [] {
        KControllerGetter* getter = AmbrelMgr::instance()->controllerGetter();
        const auto controller =
            getter
                ? getter->getController<qlx::priv::WorkflowParam>(AmbrelMgr::instance()->privilegeConfigMgr())
                : nullptr;
        return controller ? controller->pendingCalls().size() : -1;
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLog();
        // Each case its own scenario: the earlier ones stay pending.
        qlx::priv::WorkflowParam first = request("wf_login", "AMBRWGT001");
        // The counter gives toolbar-1, toolbar-2 and so on. With a fixed src the first request of
        // a later row would itself be a duplicate of one still pending.
        first.src = QStringLiteral("toolbar-%1").arg(++index);
        qlx::priv::WorkflowParam second = first;
        c.change(second);
        HostFunction firstHost;
        HostFunction secondHost;
        const int pendingBefore = pending();
        const int loginsBefore = platform::testing::accountSdk()->loginRequests().size();

        EXPECT_TRUE(handler()->runWorkflow(first, firstHost.callback()));
        // A refused duplicate returns true as well, and its host has heard nothing by the time of
        // the checks. The refusal shows in the log and in the number of pending calls.
        EXPECT_TRUE(handler()->runWorkflow(second, secondHost.callback()));
        drainPostedEvents();

        // Two accepted requests add two pending calls, a duplicate pair adds one. The difference
        // is needed because the calls of earlier rows are still open.
        EXPECT_EQ(pending() - pendingBefore, c.duplicate ? 1 : 2);
        EXPECT_EQ(
            logHasLine("[KAsyncInvocationController<struct qlx::priv::WorkflowParam>::invoke] call with "
                       "same scenario context.",
                       "warning", "ambrel"),
            c.duplicate);
        if (c.duplicate) {
            EXPECT_EQ(platform::testing::accountSdk()->loginRequests().size() - loginsBefore, 1);
            EXPECT_TRUE(secondHost.results.isEmpty());
        }
        EXPECT_TRUE(firstHost.results.isEmpty()) << "the login window has not answered";
    }
    // The login window closes at last: every run of the test ends.
    for (const QVariantMap& login : platform::testing::accountSdk()->loginRequests())
        login.value("callbackTask").value<rimdol::AccountCallbackTask>()(QVariantMap{{"result", "cancel"}});
    // Lets whatever the cancelled logins have posted run before the fixture is torn down. The
    // hosts were local to the loop and are gone by now, so their answers are not checked.
    drainPostedEvents();
}

TEST_F(WorkflowRoad, CancelledLoginSkipsTheOperation)
{
    platform::testing::setSignedInUser(QString());
    platform::testing::LoginWindowPlay play;
    play.outcome = QStringLiteral("cancel");
    platform::testing::setLoginWindowPlay(play);
    HostFunction host;
    EXPECT_TRUE(handler()->runWorkflow(request("wf_login_op", "AMBRWGT001"), host.callback()));
    ASSERT_TRUE(host.waitForOneAnswer());
    // The answer carries the login step's own error and not the completed message, so the host can
    // tell a cancelled login from an operation that ran without success; both have result -1.
    expectResult(host.results[0], -1, -599, "login failed, login result=cancel");
    // No request reached the server, which shows that the operation step did not start.
    EXPECT_EQ(m_server.postCount(), 0);
}

TEST_F(WorkflowRoad, WithoutControllerTheAnswerComesAtOnce)
{
    ASSERT_NE(handler(), nullptr);
    // A creator that returns null makes building the controller fail, so the call ends before any
    // session or engine exists.
    KControllerGetter::setCreator<qlx::priv::WorkflowParam>(
        []() -> std::shared_ptr<KAsyncInvocationController<qlx::priv::WorkflowParam>> { return nullptr; });
    HostFunction host;
    EXPECT_FALSE(handler()->runWorkflow(request("wf_login"), host.callback()));
    // Checked without waiting, because the answer is given inside runWorkflow. An undefined
    // template is answered on a later turn, so a host has to be ready for its callback both during
    // the call and after it.
    ASSERT_EQ(host.results.size(), 1);
    expectResult(host.results[0], -1, -999, "build controller failed");
}

} // namespace
