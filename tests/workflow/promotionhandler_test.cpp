#include "invocationfakes.h"

#include "ambrel/ambrelexports.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikpromotionhandler.h"
#include "core/ambrelmgr.h"
#include "workflow/config/kprivilegeconfigmgr.h"
#include "workflow/sessions/kcontrollergetter.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

using namespace testsupport;
using namespace invocationtest;
using qlx::promotion::CreateWidgetResult;
using qlx::promotion::ShowDialogResult;

namespace {

// The promotion handler as the host reaches it. Each test runs in its own
// process, so the controller is made by the creator the test puts in place.
class PromotionHandler : public AmbrelTest
{
protected:
    Ambrel::IKPromotionHandler* handler()
    {
        Ambrel::IKHandlerGetter* getter = createHandlerGetter();
        return getter ? getter->getPromotionHandler() : nullptr;
    }

    // The creator captures a shared pointer of its own rather than the fixture, so the fake stays
    // alive as long as the creator does. The test keeps the same object in the fixture's field to
    // script it and read back what it saw.
    void useFakeController()
    {
        fake = std::make_shared<FakeController>();
        std::shared_ptr<FakeController> made = fake;
        KControllerGetter::setCreator<ophelper::OpParam>(
            [made]() -> std::shared_ptr<KAsyncInvocationController<ophelper::OpParam>> { return made; });
    }

    std::shared_ptr<FakeController> fake;
};

TEST_F(PromotionHandler, WithoutAControllerEachCallIsAnsweredAtOnceWithTheFailure)
{
    KControllerGetter::setCreator<ophelper::OpParam>(
        []() -> std::shared_ptr<KAsyncInvocationController<ophelper::OpParam>> { return nullptr; });
    ASSERT_NE(handler(), nullptr);
    Received<ShowDialogResult> dialog;
    Received<CreateWidgetResult> widget;

    EXPECT_FALSE(handler()->showDialog(request(), dialog.callback()));
    ASSERT_EQ(dialog.results.size(), 1) << "answered inside the call";
    EXPECT_EQ(dialog.results[0].result, 3);
    EXPECT_EQ(dialog.results[0].errorCode, -999);
    EXPECT_EQ(dialog.results[0].message, QStringLiteral("build controller failed"));

    EXPECT_FALSE(handler()->createWidget(request(), widget.callback()));
    ASSERT_EQ(widget.results.size(), 1);
    EXPECT_EQ(widget.results[0].widget, nullptr);
    EXPECT_EQ(widget.results[0].errorCode, -999);
    EXPECT_EQ(widget.results[0].message, QStringLiteral("build controller failed"));

    drainPostedEvents();
    EXPECT_EQ(dialog.results.size(), 1);
    EXPECT_EQ(widget.results.size(), 1);
}

TEST_F(PromotionHandler, HandlerSetsTheOperationKindWhateverTheHostPutThere)
{
    useFakeController();
    fake->scripts = {{Play::Never, QVariant()}};
    Received<ShowDialogResult> dialog;
    Received<CreateWidgetResult> widget;

    EXPECT_TRUE(handler()->showDialog(request(QStringLiteral("A"), 1), dialog.callback()));
    EXPECT_TRUE(handler()->createWidget(request(QStringLiteral("B"), 0), widget.callback()));
    ASSERT_EQ(fake->requestsSeen.size(), 2);
    EXPECT_EQ(fake->requestsSeen[0].opKind, ophelper::OpKindShowDialog);
    EXPECT_EQ(fake->requestsSeen[1].opKind, ophelper::OpKindCreateWidget);
    fake->finishPending();
}

TEST_F(PromotionHandler, ControllerGetsTheModulesWorkflowConfigurationAndAnswersLater)
{
    useFakeController();
    fake->scripts = {{Play::FinishInside, QVariant::fromValue(dialogResult(1, 0, "AMBRDLG001"))}};
    Received<ShowDialogResult> dialog;

    EXPECT_TRUE(handler()->showDialog(request(), dialog.callback()));
    EXPECT_EQ(fake->configProvider(), AmbrelMgr::instance()->privilegeConfigMgr());
    EXPECT_TRUE(dialog.results.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !dialog.results.isEmpty(); }));
    EXPECT_EQ(dialog.results[0].result, 1);
    drainPostedEvents();
    EXPECT_EQ(dialog.results.size(), 1);
}

TEST_F(PromotionHandler, ManagerMakesOneControllerGetterAsItsChild)
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    KControllerGetter* getter = mgr->controllerGetter();
    ASSERT_NE(getter, nullptr);
    // Being a child of the manager ties the getter's lifetime to it, so callers must not delete
    // the getter.
    EXPECT_EQ(getter->parent(), mgr);
    EXPECT_EQ(mgr->controllerGetter(), getter);
}

} // namespace
