// The change centre: taints to every listener, account changes applied only
// by the process holding the privilege lock, and only to listeners of the word.

#include "servicetest.h"

#include "opsconfig/norvaneservice/datachangecenter.h"
#include "opsconfig/norvaneservice/expirepayload.h"
#include "opsconfig/norvaneservice/knorvanelocalcache.h"

#include "support/otherprocesslock.h"

#include "qlx/kprocesslockinstance.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"

namespace testsupport {
namespace {

using norvaneservice::ExpirePayload;
using rimdol::PrivilegeChangeInfo;

// Keeps the calls in order. Both lists grow together, so payloads[i] belongs to calls[i].
class RecordingListener : public DataChangeCenter::Listener
{
public:
    void onDataChanged(int changeType, const QVariant& payload) override
    {
        calls << changeType;
        payloads << payload;
    }
    QList<int> calls;
    QList<QVariant> payloads;
};

const QList<PrivilegeChangeInfo> kTwo = {{QStringLiteral("p1"), 1}, {QStringLiteral("p2"), 2}};

class ChangeCenterTest : public ServiceTest
{
protected:
    // Raises the signal on the account object that the test platform provides. The tests look at
    // the listeners right after this returns, so they depend on delivery within the emit and not
    // through the event loop.
    void emitAccountChange(const QList<PrivilegeChangeInfo>& privileges,
                           const QList<PrivilegeChangeInfo>& skus)
    {
        emit platform::testing::accountSdk()->privilegeInfoChangedWithDetail(privileges, skus);
    }
};

TEST_F(ChangeCenterTest, AccountChangesReachListenersOfTheirKindOnly)
{
    // An empty list means no change of that kind and must cause no call. When both lists are
    // filled, the privilege change is delivered before the SKU change.
    const struct
    {
        const char* name;
        QList<PrivilegeChangeInfo> privileges;
        QList<PrivilegeChangeInfo> skus;
        QList<int> calls;
    } cases[] = {
        {"skus only", {}, kTwo, {DataChangeCenter::SkuChange}},
        {"privileges only", kTwo, {}, {DataChangeCenter::PrivilegeChange}},
        {"both", kTwo, kTwo, {DataChangeCenter::PrivilegeChange, DataChangeCenter::SkuChange}},
        {"neither", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataChangeCenter center;
        RecordingListener first, second;
        center.addListener(&first);
        center.addListener(&second);
        // Added a second time, yet it must be called once per change: in the "both" case two calls
        // are expected, not four.
        center.addListener(&first);
        emitAccountChange(c.privileges, c.skus);
        EXPECT_EQ(first.calls, c.calls);
        EXPECT_EQ(second.calls, c.calls);
        // Holds in the "neither" case too, where no listener was called.
        EXPECT_EQ(center.holdsPrivilegeLock(), true);
    }
}

TEST_F(ChangeCenterTest, AnotherProcessHoldingThePrivilegeLockLeavesEverythingAlone)
{
    // Plays the second process by keeping the lock file taken from outside. It relies on the flock
    // tool, so the test is skipped where that is missing.
    OtherProcessLock holder;
    if (!holder.available())
        GTEST_SKIP() << "flock(1) is not installed";
    // Taken before the centre exists; otherwise the centre could get the lock first and would
    // apply the change.
    ASSERT_TRUE(
        holder.hold(KProcessLockInstance::lockFilePath(QLatin1String(DataChangeCenter::kPrivilegeLockName))));

    DataChangeCenter center;
    RecordingListener listener;
    center.addListener(&listener);
    emitAccountChange(kTwo, kTwo);
    EXPECT_TRUE(listener.calls.isEmpty());
    EXPECT_FALSE(center.holdsPrivilegeLock());

    holder.release();
    ASSERT_TRUE(holder.waitUntilReleased());
    // The lock is tried again on a later change, so the centre takes over without being rebuilt.
    // The change that came while the other process held the lock is not made up for: only this
    // privilege change is recorded, and no SKU change from before.
    emitAccountChange(kTwo, {});
    EXPECT_EQ(listener.calls, QList<int>({DataChangeCenter::PrivilegeChange}));
    // Kept from now on: a second change is applied too, and the lock stays taken.
    emitAccountChange({}, kTwo);
    EXPECT_EQ(listener.calls, QList<int>({DataChangeCenter::PrivilegeChange, DataChangeCenter::SkuChange}));
    EXPECT_FALSE(holder.freeForAnotherProcess(
        KProcessLockInstance::lockFilePath(QLatin1String(DataChangeCenter::kPrivilegeLockName))));
}

TEST_F(ChangeCenterTest, TaintsGoToEveryListenerAndAreLoggedInOrder)
{
    DataChangeCenter center;
    RecordingListener listener;
    center.addListener(&listener);
    center.fireForTantsData({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    // Two taints travel in one call, as a list of two in its payload. They are not split into a
    // call each.
    ASSERT_EQ(listener.calls, QList<int>({DataChangeCenter::Taints}));
    EXPECT_EQ(listener.payloads.first().value<QList<ExpirePayload>>().size(), 2);
    // The log joins each taint's name and number with an underscore and the taints with
    // semicolons, in the order given.
    EXPECT_TRUE(logHas(3, QStringLiteral("DataChangeCenter::fireForTantsData"),
                       QStringLiteral("got tant data tantInfoList a_1;b_2")));

    center.removeListener(&listener);
    center.fireForTantsData({{QStringLiteral("c"), 3}});
    // Still the one call from before the removal.
    EXPECT_EQ(listener.calls.size(), 1);
}

TEST_F(ChangeCenterTest, ServiceMarksOnlyItemsListeningToTheChangedWord)
{
    // The last argument lists the words an item listens to. BOTH also names "user", and NONE gives
    // no words, so neither change may touch it.
    server.setResponse(QLatin1String(kActivityPath),
                       ok({item("SKU", "s", 600, {"sku"}), item("PRIV", "p", 600, {"privilege"}),
                           item("BOTH", "b", 600, {"user", "sku", "privilege"}), item("NONE", "n")}));
    ASSERT_EQ(askAndWait({"SKU", "PRIV", "BOTH", "NONE"}).status, 0);
    waitForDatabase();
    norvaneservice::KNorvaneLocalCache* cache = service().localCache();

    // Privileges only: PRIV and BOTH are no longer served by get(), while SKU and NONE are.
    emitAccountChange(kTwo, {});
    EXPECT_TRUE(cache->get("SKU").has_value());
    EXPECT_FALSE(cache->get("PRIV").has_value());
    EXPECT_FALSE(cache->get("BOTH").has_value());
    EXPECT_TRUE(cache->get("NONE").has_value());
    EXPECT_TRUE(cache->stored("PRIV").has_value()); // marked, not removed

    // Now SKU goes as well. BOTH was already marked by the first change and simply stays dirty.
    emitAccountChange({}, kTwo);
    EXPECT_FALSE(cache->get("SKU").has_value());
    EXPECT_TRUE(cache->get("NONE").has_value());

    // The marks have to reach the database before the table is read directly. Each row is dumped
    // as channel|dirty, sorted by channel.
    waitForDatabase();
    EXPECT_EQ(dump(QStringLiteral("SELECT channel, dirty FROM norvaneOp ORDER BY channel")),
              QStringList({"BOTH|1", "NONE|0", "PRIV|1", "SKU|1"}));
    // A dirty item is asked again, and the new answer is clean.
    server.setResponse(QLatin1String(kActivityPath), ok({item("PRIV", "p2", 600, {"privilege"})}));
    const ServiceAnswer fresh = askAndWait({"PRIV"});
    EXPECT_EQ(fresh.origin, "0");
    EXPECT_TRUE(cache->get("PRIV").has_value());
}

// The centre outlives the cache here, so the cache has to take itself off the list when it is
// destroyed. Otherwise the centre would keep a dangling pointer and the call at the end would go
// through it.
TEST_F(ChangeCenterTest, CacheThatEndsLeavesItsCentre)
{
    DataChangeCenter center;
    {
        norvaneservice::KNorvaneLocalCache cache;
        cache.listenTo(&center);
        EXPECT_EQ(center.listeners().size(), 1);
    }
    EXPECT_TRUE(center.listeners().isEmpty());
    center.fireForTantsData({{QStringLiteral("a"), 1}}); // reaches no dead cache
}

} // namespace
} // namespace testsupport
