// The newer service through the module manager and the Norvane handler: made
// on first use as the manager's child, the same object after, a new one once
// it is gone or the manager ended at quit.

#include "core/ambrelmgr.h"
#include "core/handlers/khandlergetter.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"

#include "ambrel/iknorvanehandler.h"
#include "support/ambreltest.h"
#include "support/eventloop.h"

#include "testing/plugintesting.h"
#include "vmolite/facades/ambrelfacade.h"

#include <QPointer>

using namespace testsupport;

namespace {

class NorvaneServiceHandler : public AmbrelTest
{
};

TEST_F(NorvaneServiceHandler, ServiceIsMadeOnFirstUseAndAgainOnceGone)
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    Ambrel::IKNorvaneHandler* handler = mgr->handlerGetter()->getNorvaneHandler();
    ASSERT_NE(handler, nullptr);

    QPointer<norvaneservice::KNorvaneServiceImp> first = mgr->norvaneService();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->parent(), mgr);
    EXPECT_EQ(handler->GetNorvaneService(), static_cast<IKNorvaneService*>(first.data()));
    EXPECT_EQ(mgr->norvaneService(), first.data());

    delete first.data();
    norvaneservice::KNorvaneServiceImp* second = mgr->norvaneService();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(handler->GetNorvaneService(), static_cast<IKNorvaneService*>(second));

    QPointer<norvaneservice::KNorvaneServiceImp> third = second;
    runQuitCycle(); // the manager and its children end
    EXPECT_TRUE(third.isNull());
    EXPECT_NE(AmbrelMgr::instance()->norvaneService(), nullptr);
}

TEST_F(NorvaneServiceHandler, SuiteFacadeLeadsToTheSameService)
{
    IKNorvaneService* viaFacade = Ambrel::GetNorvaneService();
    ASSERT_NE(viaFacade, nullptr);
    EXPECT_EQ(viaFacade, static_cast<IKNorvaneService*>(AmbrelMgr::instance()->norvaneService()));

    platform::testing::setPluginManagerAvailable(false); // the module cannot be found
    EXPECT_EQ(Ambrel::GetNorvaneService(), nullptr);
}

} // namespace
