/*
 * Exercises a named lock that instances within one process share and that separate processes
 * compete for. Tests get their instances from createLock, while the fixture's holder plays the
 * other process and works on the path that lockFilePath derives from the same name. Without the
 * flock tool the tests that depend on a second process are skipped, whereas the naming test still
 * runs and leaves out its closing checks.
 */
#include "qlx/ikprocesslockinstance.h"
#include "qlx/kprocesslockinstance.h"

#include "support/ambreltest.h"
#include "support/otherprocesslock.h"

#include <memory>

using namespace testsupport;

namespace {

const QString kName = QStringLiteral("ProcessMutex_{A04A7A7A-39F3-4026-ABF2-16CD338FA92E}");

// Lets a unique_ptr end an instance through its own release() instead of delete, so resetting the
// pointer or leaving the scope gives up what the instance holds.
struct Releaser
{
    void operator()(IKProcessLockInstance* lock) const
    {
        if (lock)
            lock->release();
    }
};
using LockPtr = std::unique_ptr<IKProcessLockInstance, Releaser>;

LockPtr createLock(const QString& name = kName)
{
    return LockPtr(_XCreateKProcessLockInstance(name));
}

class ProcessLockTest : public AmbrelTest
{
protected:
    // Whether another process can take the lock file right now.
    bool freeForAnotherProcess(const QString& name = kName)
    {
        return holder.freeForAnotherProcess(KProcessLockInstance::lockFilePath(name));
    }

    OtherProcessLock holder;
};

TEST_F(ProcessLockTest, ReentrantWithinTheProcessUntilEveryHoldIsUndone)
{
    if (!holder.available())
        GTEST_SKIP() << "flock(1) is not installed";
    LockPtr first = createLock();
    LockPtr second = createLock();
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(first->tryLock(0));
    EXPECT_FALSE(freeForAnotherProcess());
    EXPECT_TRUE(second->tryLock(0)); // a new instance of the holding process gets it too
    EXPECT_TRUE(first->tryLock(0));

    first.reset(); // releasing undoes both of its holds; the second's still stands
    EXPECT_FALSE(freeForAnotherProcess());
    EXPECT_TRUE(second->unlock());
    EXPECT_TRUE(freeForAnotherProcess());
    EXPECT_FALSE(second->unlock()); // nothing left to undo
}

TEST_F(ProcessLockTest, RefusedWhileAnotherProcessHoldsIt)
{
    if (!holder.available())
        GTEST_SKIP() << "flock(1) is not installed";
    ASSERT_TRUE(holder.hold(KProcessLockInstance::lockFilePath(kName)));

    LockPtr mine = createLock();
    // A refused attempt must not count as a hold, whether it returns at once or waits first, so
    // the unlock below has nothing to undo and fails.
    EXPECT_FALSE(mine->tryLock(0));
    EXPECT_FALSE(mine->tryLock(30));
    EXPECT_FALSE(mine->unlock());

    holder.release();
    EXPECT_TRUE(mine->tryLock(0));
    EXPECT_FALSE(freeForAnotherProcess());
}

TEST_F(ProcessLockTest, WaitingTryLockGetsItWhenTheOtherProcessLetsGo)
{
    if (!holder.available())
        GTEST_SKIP() << "flock(1) is not installed";
    ASSERT_TRUE(holder.hold(KProcessLockInstance::lockFilePath(kName), 0.2));

    LockPtr mine = createLock();
    // The wait limit is far longer than the other process keeps the lock, so success here means
    // the waiting call noticed the release.
    EXPECT_TRUE(mine->tryLock(10000));
    holder.waitUntilReleased();
}

TEST_F(ProcessLockTest, NamesAreKeptApart)
{
    EXPECT_EQ(_XCreateKProcessLockInstance(QString()), nullptr);
    // Turning the slash into an underscore would send both names to one file and make unrelated
    // locks block each other.
    EXPECT_NE(KProcessLockInstance::lockFilePath(QStringLiteral("a/b")),
              KProcessLockInstance::lockFilePath(QStringLiteral("a_b")));
    EXPECT_TRUE(
        KProcessLockInstance::lockFilePath(QStringLiteral("../x")).startsWith(homePath() + "/locks/"));
    EXPECT_FALSE(KProcessLockInstance::lockFilePath(QStringLiteral("../x")).contains(QStringLiteral("/../")));

    LockPtr one = createLock(QStringLiteral("norvane_service_prerequest_94CB-AC0186C84DF3"));
    LockPtr other = createLock();
    ASSERT_TRUE(one->tryLock(0));
    ASSERT_TRUE(other->tryLock(0));
    // Giving up one name must leave the other held, although the same process owns both.
    one.reset();
    if (holder.available()) {
        EXPECT_TRUE(freeForAnotherProcess(QStringLiteral("norvane_service_prerequest_94CB-AC0186C84DF3")));
        EXPECT_FALSE(freeForAnotherProcess());
    }
}

} // namespace
