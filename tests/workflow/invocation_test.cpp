#include "invocationfakes.h"

#include "workflow/sessions/kasynccallsession.h"
#include "workflow/sessions/kcontrollergetter.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QWidget>

#include <functional>

using namespace testsupport;
using namespace invocationtest;
using qlx::promotion::CreateWidgetResult;
using qlx::promotion::ShowDialogResult;

namespace {

class Invocation : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        controller = std::make_shared<FakeController>();
    }

    std::shared_ptr<FakeController> controller;
};

TEST_F(Invocation, ResultReachesTheHostOnALaterTurnExactlyOnce)
{
    controller->scripts = {{Play::FinishInside, QVariant::fromValue(dialogResult(2, 0, "AMBRDLG001"))}};
    Received<ShowDialogResult> received;

    EXPECT_TRUE(controller->invoke(request(), received.callback()));
    // Even an executor that finishes inside run is answered only after invoke returned.
    EXPECT_TRUE(received.results.isEmpty());
    EXPECT_EQ(controller->pendingCalls().size(), 1);
    QPointer<FakeExecutor> executor = controller->executors.value(0);
    ASSERT_TRUE(executor);

    drainPostedEvents();
    ASSERT_EQ(received.results.size(), 1);
    EXPECT_EQ(received.results[0].result, 2);
    EXPECT_EQ(received.results[0].errorCode, 0);
    EXPECT_EQ(received.results[0].message, QStringLiteral("AMBRDLG001"));
    EXPECT_TRUE(controller->pendingCalls().isEmpty());
    EXPECT_FALSE(executor) << "the session and its executor are deleted after delivery";
}

TEST_F(Invocation, ExecutorIsPreparedWithTheRequestAndProviderBeforeItRuns)
{
    FakeProvider provider;
    controller->setConfigProvider(&provider);
    controller->scripts = {{Play::Never, QVariant()}};
    Received<ShowDialogResult> received;

    controller->invoke(request(QStringLiteral("K1")), received.callback());
    FakeExecutor* executor = controller->executors.value(0);
    ASSERT_NE(executor, nullptr);
    EXPECT_TRUE(executor->initCalled);
    EXPECT_EQ(executor->initProvider.data(), &provider);
    EXPECT_EQ(executor->initParam.value<ophelper::OpParam>().key, QStringLiteral("K1"));
    EXPECT_EQ(controller->requestsSeen.value(0).key, QStringLiteral("K1"))
        << "the executor is made while the call's request is the current one";
    controller->finishPending();
}

TEST_F(Invocation, ProviderDestroyedAfterwardsIsPassedAsNull)
{
    auto provider = std::make_unique<FakeProvider>();
    controller->setConfigProvider(provider.get());
    provider.reset();
    controller->scripts = {{Play::Never, QVariant()}};
    Received<ShowDialogResult> received;

    controller->invoke(request(), received.callback());
    ASSERT_NE(controller->executors.value(0), nullptr);
    EXPECT_TRUE(controller->executors[0]->initCalled);
    EXPECT_TRUE(controller->executors[0]->initProviderWasNull);
    controller->finishPending();
}

// One field changed in the second request, and whether the request still counts as the same
// scenario. Funcion, source, position, plugin, key and kind tell scenarios apart; the other fields
// listed do not.
struct ScenarioCase
{
    const char* name;
    std::function<void(ophelper::OpParam&)> change;
    bool duplicate;
};

TEST_F(Invocation, SecondRequestOfAPendingScenarioIsRefusedSilently)
{
    QWidget otherParent;
    const ScenarioCase cases[] = {
        {"same request", [](ophelper::OpParam&) {}, true},
        {"params", [](ophelper::OpParam& p) { p.params.insert("a", 1); }, true},
        {"parent", [&](ophelper::OpParam& p) { p.parent = &otherParent; }, true},
        {"extraInfo", [](ophelper::OpParam& p) { p.extraInfo.insert("a", "b"); }, true},
        {"extParams", [](ophelper::OpParam& p) { p.extParams.insert("a", 1); }, true},
        {"tipType", [](ophelper::OpParam& p) { p.tipType = 4; }, true},
        {"funcId", [](ophelper::OpParam& p) { p.funcId = "other"; }, false},
        {"src", [](ophelper::OpParam& p) { p.src = "other"; }, false},
        {"position", [](ophelper::OpParam& p) { p.position = "other"; }, false},
        {"pluginName", [](ophelper::OpParam& p) { p.pluginName = "plugA"; }, false},
        {"key", [](ophelper::OpParam& p) { p.key = "OTHER"; }, false},
        {"opKind", [](ophelper::OpParam& p) { p.opKind = 1; }, false},
    };
    for (const ScenarioCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto local = std::make_shared<FakeController>();
        local->scripts = {{Play::Never, QVariant()}};
        Received<ShowDialogResult> first;
        Received<ShowDialogResult> second;
        clearCapturedLog();

        ASSERT_TRUE(local->invoke(request(), first.callback()));
        ophelper::OpParam changed = request();
        c.change(changed);
        EXPECT_TRUE(local->invoke(changed, second.callback()));

        EXPECT_EQ(local->executors.size(), c.duplicate ? 1 : 2);
        EXPECT_EQ(local->pendingCalls().size(), c.duplicate ? 1 : 2);
        EXPECT_EQ(logHasLine(QStringLiteral("[KAsyncInvocationController<struct ophelper::OpParam>::invoke] "
                                            "call with same scenario context."),
                             QStringLiteral("warning"), QStringLiteral("ambrel")),
                  c.duplicate);
        drainPostedEvents();
        EXPECT_TRUE(second.results.isEmpty());
        local->finishPending();
    }
}

TEST_F(Invocation, DuplicateIsNeverAnsweredWhileTheFirstIsAnsweredOnce)
{
    controller->scripts = {{Play::FinishLater, QVariant::fromValue(dialogResult(1, 0, "AMBRDLG001"))}};
    Received<ShowDialogResult> first;
    Received<ShowDialogResult> second;
    ophelper::OpParam other = request();
    other.params.insert(QStringLiteral("x"), 1);

    controller->invoke(request(), first.callback());
    controller->invoke(other, second.callback());
    drainPostedEvents();
    EXPECT_EQ(first.results.size(), 1);
    EXPECT_TRUE(second.results.isEmpty());
}

TEST_F(Invocation, SameRequestAfterDeliveryIsANewCall)
{
    controller->scripts = {{Play::FinishLater, QVariant::fromValue(dialogResult(1, 0, "k"))}};
    Received<ShowDialogResult> received;

    controller->invoke(request(), received.callback());
    const QString firstId = controller->pendingCalls().firstKey();
    drainPostedEvents();
    ASSERT_EQ(received.results.size(), 1);

    controller->invoke(request(), received.callback());
    ASSERT_EQ(controller->pendingCalls().size(), 1);
    EXPECT_NE(controller->pendingCalls().firstKey(), firstId);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$"))
                    .match(controller->pendingCalls().firstKey())
                    .hasMatch());
    drainPostedEvents();
    EXPECT_EQ(received.results.size(), 2);
}

TEST_F(Invocation, ShowDialogAndCreateWidgetOfOneScenarioAreBothServed)
{
    controller->scripts = {{Play::Never, QVariant()}};
    Received<ShowDialogResult> dialog;
    Received<CreateWidgetResult> widget;

    EXPECT_TRUE(controller->invoke(request(QStringLiteral("K"), 0), dialog.callback()));
    EXPECT_TRUE(controller->invoke(request(QStringLiteral("K"), 1), widget.callback()));
    EXPECT_EQ(controller->executors.size(), 2);
    controller->finishPending();
}

TEST_F(Invocation, ExecutorThatCannotStartDeliversItsErrorResultLater)
{
    controller->scripts = {{Play::RunFalse, QVariant::fromValue(dialogResult(3, -799, "panel gone"))}};
    Received<ShowDialogResult> received;

    EXPECT_FALSE(controller->invoke(request(), received.callback()));
    EXPECT_TRUE(received.results.isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[KAsyncCallSession::call] executor run failed"),
                           QStringLiteral("error"), QStringLiteral("fendral")));
    drainPostedEvents();
    ASSERT_EQ(received.results.size(), 1);
    EXPECT_EQ(received.results[0].result, 3);
    EXPECT_EQ(received.results[0].errorCode, -799);
    EXPECT_EQ(received.results[0].message, QStringLiteral("panel gone"));
    EXPECT_TRUE(controller->pendingCalls().isEmpty());
}

TEST_F(Invocation, NoExecutorGivesTheDefaultResult)
{
    controller->scripts = {{Play::FinishLater, QVariant(), true}};
    Received<ShowDialogResult> dialog;
    Received<CreateWidgetResult> widget;

    EXPECT_FALSE(controller->invoke(request(QStringLiteral("A")), dialog.callback()));
    EXPECT_FALSE(controller->invoke(request(QStringLiteral("B"), 1), widget.callback()));
    drainPostedEvents();
    ASSERT_EQ(dialog.results.size(), 1);
    EXPECT_EQ(dialog.results[0].result, 3);
    EXPECT_EQ(dialog.results[0].errorCode, 0);
    EXPECT_TRUE(dialog.results[0].message.isEmpty());
    ASSERT_EQ(widget.results.size(), 1);
    EXPECT_EQ(widget.results[0].widget, nullptr);
    EXPECT_EQ(widget.results[0].errorCode, 0);
}

TEST_F(Invocation, ControllerGoneBeforeTheSessionAsksGivesTheDefaultResult)
{
    std::shared_ptr<FakeController> gone = std::make_shared<FakeController>();
    std::weak_ptr<IExecutorCreator<IAsyncExecutor>> creator = gone;
    gone.reset();
    QVariant delivered = QVariant::fromValue(42);
    int calls = 0;
    auto* session = new KAsyncCallSession(creator);
    QPointer<KAsyncCallSession> guard(session);

    EXPECT_FALSE(session->call(QVariant::fromValue(request()), nullptr, [&](const QVariant& result) {
        delivered = result;
        ++calls;
    }));
    EXPECT_EQ(calls, 0) << "never inside call";
    drainPostedEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(delivered.isValid());
    EXPECT_FALSE(guard);
}

TEST_F(Invocation, ResultOfAnotherTypeGivesTheDefaultResult)
{
    controller->scripts = {{Play::FinishLater, QVariant::fromValue(QStringLiteral("not a result"))}};
    Received<ShowDialogResult> dialog;
    Received<CreateWidgetResult> widget;

    controller->invoke(request(QStringLiteral("A")), dialog.callback());
    controller->scripts = {{Play::FinishLater, QVariant::fromValue(dialogResult(1, 0, "x"))}};
    controller->invoke(request(QStringLiteral("B"), 1), widget.callback());
    drainPostedEvents();
    ASSERT_EQ(dialog.results.size(), 1);
    EXPECT_EQ(dialog.results[0].result, 3);
    EXPECT_EQ(dialog.results[0].errorCode, 0);
    ASSERT_EQ(widget.results.size(), 1);
    EXPECT_EQ(widget.results[0].widget, nullptr);
}

TEST_F(Invocation, SecondResultOfAnExecutorIsDropped)
{
    controller->scripts = {{Play::FinishTwice, QVariant::fromValue(dialogResult(1, 0, "k"))}};
    Received<ShowDialogResult> received;

    controller->invoke(request(), received.callback());
    drainPostedEvents();
    EXPECT_EQ(received.results.size(), 1);
    EXPECT_TRUE(logContains(QStringLiteral("[IAsyncExecutor::finish] second answer dropped")));
}

TEST_F(Invocation, ExecutorThatFinishesAndThenFailsToStartIsAnsweredWithItsResultOnce)
{
    controller->scripts = {{Play::FinishInsideRunFalse, QVariant::fromValue(dialogResult(2, 0, "k"))}};
    Received<ShowDialogResult> received;

    EXPECT_FALSE(controller->invoke(request(), received.callback()));
    EXPECT_TRUE(received.results.isEmpty());
    drainPostedEvents();
    ASSERT_EQ(received.results.size(), 1);
    EXPECT_EQ(received.results[0].result, 2);
    EXPECT_TRUE(logHasLine(QStringLiteral("[KAsyncCallSession::doCallback] second answer dropped"),
                           QStringLiteral("warning"), QStringLiteral("ambrel")));
    EXPECT_TRUE(controller->pendingCalls().isEmpty());
}

TEST_F(Invocation, WidgetThatDiedBeforeDeliveryIsDeliveredAsNull)
{
    auto* widget = new QWidget;
    QPointer<QWidget> alive = new QWidget;
    CreateWidgetResult dead;
    dead.widget = widget;
    CreateWidgetResult living;
    living.widget = alive;
    controller->scripts = {{Play::FinishInside, QVariant::fromValue(dead)},
                           {Play::FinishInside, QVariant::fromValue(living)}};
    Received<CreateWidgetResult> received;

    controller->invoke(request(QStringLiteral("A"), 1), received.callback());
    controller->invoke(request(QStringLiteral("B"), 1), received.callback());
    delete widget; // between the executor's result and the posted delivery
    drainPostedEvents();
    ASSERT_EQ(received.results.size(), 2);
    EXPECT_EQ(received.results[0].widget, nullptr);
    EXPECT_EQ(received.results[1].widget, alive.data());
    delete alive.data();
}

TEST_F(Invocation, DeliveryLineNamesTheSessionAddress)
{
    auto* session = new KAsyncCallSession(std::weak_ptr<IExecutorCreator<IAsyncExecutor>>());
    const QString address = QString::number(reinterpret_cast<quintptr>(session), 16);
    session->doCallback(QVariant());
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KAsyncCallSession::doCallback] do callback, session address[0x%1]").arg(address),
        QStringLiteral("info"), QStringLiteral("fendral")));
    EXPECT_FALSE(address.startsWith(QLatin1Char('0')));
    EXPECT_EQ(address, address.toLower());
    drainPostedEvents();
}

TEST_F(Invocation, GetterKeepsOneControllerWithItsFirstProvider)
{
    FakeProvider first;
    FakeProvider second;
    KControllerGetter getter;

    auto controller1 = getter.getController<ophelper::OpParam>(&first);
    // The second provider is ignored: the controller made by the first request is returned
    // unchanged.
    auto controller2 = getter.getController<ophelper::OpParam>(&second);
    ASSERT_NE(controller1, nullptr);
    EXPECT_EQ(controller1, controller2);
    EXPECT_EQ(controller1->configProvider(), &first);
    // The key is fixed text, the controller's type name, a dot and the request's type name,
    // including the words class and struct. It must not vary with how a compiler spells type
    // names.
    EXPECT_EQ(KControllerGetter::controllerKey<ophelper::OpParam>(),
              QStringLiteral(
                  "class KAsyncInvocationController<struct ophelper::OpParam>.struct ophelper::OpParam"));
}

TEST_F(Invocation, GetterWithoutACreatorGivesNoController)
{
    // Creators are set through a static function, so this one applies to the getter made
    // afterwards. It returns null, which getController must pass on.
    KControllerGetter::setCreator<ophelper::OpParam>(
        []() -> std::shared_ptr<KAsyncInvocationController<ophelper::OpParam>> { return nullptr; });
    KControllerGetter getter;
    EXPECT_EQ(getter.getController<ophelper::OpParam>(nullptr), nullptr);
    // Now there is no creator function at all, and the getter must not try to call it.
    KControllerGetter::setCreator<ophelper::OpParam>(nullptr);
    EXPECT_EQ(getter.getController<ophelper::OpParam>(nullptr), nullptr);
}

} // namespace
