/*
 * Checks what a named mutex reports about its name: free for the first handle, taken while another
 * handle or another process holds it, and free again after release. Both tests share one name, so
 * neither may leave it held.
 */
#include "win/winnamedmutex.h"

#include "support/ambreltest.h"
#include "support/otherprocesslock.h"

using namespace testsupport;

namespace {

const QString kName = QStringLiteral("ProcessMutex_{52759E3E-9C4F-47EA-BC27-6A128E0C5116}");

class WinNamedMutexTest : public AmbrelTest
{
};

TEST_F(WinNamedMutexTest, FirstHandleCreatesLaterOnesFindItExisting)
{
    win::WinNamedMutex first(kName);
    ASSERT_TRUE(first.isValid());
    EXPECT_FALSE(first.alreadyExists());
    {
        win::WinNamedMutex second(kName);
        EXPECT_TRUE(second.alreadyExists());
    }
    // Closed by hand because first lives until the test ends, and third would otherwise find the
    // name taken.
    first.close();
    win::WinNamedMutex third(kName);
    EXPECT_FALSE(third.alreadyExists());
}

TEST_F(WinNamedMutexTest, AnotherProcessHoldingItIsSeen)
{
    OtherProcessLock holder;
    if (!holder.available())
        GTEST_SKIP() << "flock(1) is not installed";
    ASSERT_TRUE(holder.hold(win::WinNamedMutex::lockFilePath(kName)));
    {
        win::WinNamedMutex mine(kName);
        EXPECT_TRUE(mine.alreadyExists());
    }
    holder.release();
    win::WinNamedMutex after(kName);
    EXPECT_FALSE(after.alreadyExists());
}

} // namespace
