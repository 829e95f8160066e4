/*
 * Checks the platform layer's counterparts of Windows facilities: the registry, the table of
 * loaded modules, path helpers and the path of the running program. The tests plant values through
 * platform::testing and read them back through the win functions. Where a test also checks the
 * real value, it does so before the override or after a reset.
 */
#include "support/ambreltest.h"

#include "testing/wintesting.h"
#include "win/winmodule.h"
#include "win/winpath.h"
#include "win/winregistry.h"

using namespace testsupport;

namespace {

class WinStandIns : public AmbrelTest
{
};

TEST_F(WinStandIns, RegistryPrefersWhatWasWrittenAndRespectsTheBuffer)
{
    const QString key = QStringLiteral("Software\\Velmoor\\Orvia\\6.0\\Common");
    EXPECT_FALSE(win::regKeyExists(win::Hive::CurrentUser, key));
    platform::testing::setRegistryString(QStringLiteral("HKEY_LOCAL_MACHINE"), key,
                                         QStringLiteral("InstallRoot"), QStringLiteral("/opt/orvia"));
    // The key now exists under HKEY_LOCAL_MACHINE alone, and a lookup in one hive must not fall
    // through to the other.
    EXPECT_FALSE(win::regKeyExists(win::Hive::CurrentUser, key));
    EXPECT_TRUE(win::regKeyExists(win::Hive::LocalMachine, key));
    QString value;
    ASSERT_TRUE(
        win::regQueryString(win::Hive::LocalMachine, key, QStringLiteral("InstallRoot"), 1024, &value));
    EXPECT_EQ(value, QStringLiteral("/opt/orvia"));
    // 10 characters and the terminator do not fit into 20 bytes.
    EXPECT_FALSE(
        win::regQueryString(win::Hive::LocalMachine, key, QStringLiteral("InstallRoot"), 20, &value));
    // The buffer is large enough here, so the failure comes from the missing value and not from
    // its size.
    EXPECT_FALSE(win::regQueryString(win::Hive::LocalMachine, key, QStringLiteral("Missing"), 1024, &value));
}

TEST_F(WinStandIns, LoadedModuleTableCanBeReplacedAndRestored)
{
    platform::testing::setLoadedModules({{QStringLiteral("vmolite.dll"), QStringLiteral("/x/vmolite.dll")}});
    // The lookup ignores case: the table holds vmolite.dll and the query is VMOLITE.DLL.
    EXPECT_EQ(win::loadedModulePath(QStringLiteral("VMOLITE.DLL")), QStringLiteral("/x/vmolite.dll"));
    EXPECT_TRUE(win::loadedModulePath(QStringLiteral("qlx.dll")).isEmpty());
    platform::testing::resetLoadedModules();
    // The real table knows the platform library under its Linux name.
    EXPECT_TRUE(win::loadedModulePath(QStringLiteral("ambrel_platform.dll"))
                    .endsWith(QStringLiteral("libambrel_platform.so")));
}

TEST_F(WinStandIns, PathsCutAndJoinAtEitherSeparator)
{
    EXPECT_EQ(win::parentFolder(QStringLiteral("C:\\a\\b.exe")), QStringLiteral("C:\\a"));
    EXPECT_EQ(win::parentFolder(QStringLiteral("/a/b")), QStringLiteral("/a"));
    EXPECT_EQ(win::parentFolder(QStringLiteral("b")), QString());
    // A separator already at the end of the folder is reused, so /a/ and /a both give /a/x.
    EXPECT_EQ(win::joinPath(QStringLiteral("/a/"), QStringLiteral("x")), QStringLiteral("/a/x"));
    EXPECT_EQ(win::joinPath(QStringLiteral("/a"), QStringLiteral("x")), QStringLiteral("/a/x"));
}

TEST_F(WinStandIns, ExecutablePathIsTheRealOneUnlessSet)
{
    EXPECT_TRUE(win::executablePath().endsWith(QStringLiteral("test_platform")));
    platform::testing::setExecutablePath(QStringLiteral("/opt/host"));
    EXPECT_EQ(win::executablePath(), QStringLiteral("/opt/host"));
}

} // namespace
