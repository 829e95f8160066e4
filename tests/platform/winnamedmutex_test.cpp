#include "win/winnamedmutex.h"

#include "support/ambreltest.h"

#include <QProcess>
#include <QStandardPaths>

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
    first.close();
    win::WinNamedMutex third(kName);
    EXPECT_FALSE(third.alreadyExists());
}

TEST_F(WinNamedMutexTest, AnotherProcessHoldingItIsSeen)
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "flock(1) is not installed";
    const QString path = win::WinNamedMutex::lockFilePath(kName);
    {
        win::WinNamedMutex create(kName); // makes the folder and file
    }
    QProcess holder;
    holder.start(flock, {QStringLiteral("-o"), QStringLiteral("-x"), path, QStringLiteral("-c"),
                         QStringLiteral("echo held; sleep 10")});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    EXPECT_EQ(holder.readLine().trimmed(), QByteArray("held"));
    {
        win::WinNamedMutex mine(kName);
        EXPECT_TRUE(mine.alreadyExists());
    }
    holder.kill();
    holder.waitForFinished(5000);
    win::WinNamedMutex after(kName);
    EXPECT_FALSE(after.alreadyExists());
}

} // namespace
