#include "core/ambrelmgr.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/temprespack.h"

#include "testing/platformstate.h"
#include "vmolite/widgets/kskin.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>

using namespace testsupport;

namespace {

// Fixture for starts with a pack; each test gets its own, so removing a file from it affects no
// other test.
class AmbrelMgrStartup : public AmbrelTest
{
protected:
    TempResPack pack;
};

TEST_F(AmbrelMgrStartup, InitLogsThePackFolderAndRegistersTheCompiledResources)
{
    ASSERT_TRUE(pack.isValid());
    AmbrelMgr::instance()->init(QStringLiteral("/module/folder"));
    // The module folder is what init() was given, while the pack path comes from the pack; neither
    // is derived from the other.
    EXPECT_EQ(AmbrelMgr::instance()->modulePath(), QStringLiteral("/module/folder"));
    EXPECT_EQ(AmbrelMgr::instance()->resPackPath(), pack.path());
    EXPECT_TRUE(logHasLine(QStringLiteral("[AmbrelMgr::init] ui resource path. resPath: ") + pack.path(),
                           QStringLiteral("info")));
    // The file can be opened under this resource path only once the pack's compiled resources are
    // registered.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/ambrel/images/ambrel-mark.svg")));
}

TEST_F(AmbrelMgrStartup, SkinIsCreatedOnceAndItsThemeAdded)
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    mgr->init(QString());
    ASSERT_NE(mgr->skin(), nullptr);
    // Being a child of the application, the skin is not owned by the manager.
    EXPECT_EQ(mgr->skin()->parent(), QCoreApplication::instance());
    EXPECT_TRUE(logHasLine(QStringLiteral("[AmbrelMgr::initSkin] Skin does not exist, we will create one.")));
    ASSERT_EQ(mgr->skin()->subPackages().size(), 1);
    EXPECT_EQ(mgr->skin()->subPackages().first().name, QStringLiteral("ambrel"));
    EXPECT_EQ(mgr->skin()->subPackages().first().path, pack.path() + QStringLiteral("/mui/default/theme"));

    // The log is cleared before the second init(), as the line from the first would otherwise fail
    // the last check.
    KSkin* first = mgr->skin();
    clearCapturedLog();
    mgr->init(QString());
    EXPECT_EQ(mgr->skin(), first);
    EXPECT_FALSE(logContains(QStringLiteral("Skin does not exist")));
}

TEST_F(AmbrelMgrStartup, ExistingSkinAnywhereUnderTheApplicationIsUsed)
{
    // The skin is a grandchild of the application, so a search among direct children alone would
    // miss it and a second skin would be made.
    QObject holder(QCoreApplication::instance());
    auto* skin = new KSkin(&holder);
    AmbrelMgr::instance()->init(QString());
    EXPECT_EQ(AmbrelMgr::instance()->skin(), skin);
}

TEST_F(AmbrelMgrStartup, OneSkinChangeGivesExactlyOneSignalEvenAfterTwoInits)
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    mgr->init(QString());
    mgr->init(QString());
    // The spy starts after both init() calls; had each of them connected to the skin anew, one
    // change would count 2.
    QSignalSpy spy(mgr, &AmbrelMgr::skinChanged);
    mgr->skin()->setSkinName(QStringLiteral("dark"));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(AmbrelMgrStartup, TranslationOfTheCurrentLanguageIsInstalled)
{
    // The language is set first because init() picks the translation while it runs.
    platform::testing::setLanguage(QStringLiteral("zh_CN"));
    AmbrelMgr::instance()->init(QString());
    EXPECT_EQ(QCoreApplication::translate("AmbrelMgr", "Operation content"),
              QStringLiteral("\u8fd0\u8425\u5185\u5bb9"));
}

TEST_F(AmbrelMgrStartup, SecondInitReplacesTheTranslationInsteadOfAddingOne)
{
    platform::testing::setLanguage(QStringLiteral("zh_CN"));
    AmbrelMgr* mgr = AmbrelMgr::instance();
    mgr->init(QString());
    mgr->init(QString());
    // Translators are children of the manager, so counting them shows whether the old one was
    // removed before the new one was installed.
    EXPECT_EQ(mgr->findChildren<QTranslator*>().size(), 1);
    EXPECT_EQ(QCoreApplication::translate("AmbrelMgr", "Operation content"),
              QStringLiteral("\u8fd0\u8425\u5185\u5bb9"));

    // A language without translation leaves none of the old one behind.
    platform::testing::setLanguage(QStringLiteral("fr_FR"));
    // Now the old translation has to go although nothing takes its place, and the source text
    // comes back.
    mgr->init(QString());
    EXPECT_TRUE(mgr->findChildren<QTranslator*>().isEmpty());
    EXPECT_EQ(QCoreApplication::translate("AmbrelMgr", "Operation content"),
              QStringLiteral("Operation content"));
}

TEST_F(AmbrelMgrStartup, MissingTranslationIsDiscardedSilently)
{
    // Unlike the case above, no translation was loaded before: the failed attempt itself must
    // leave no translator object behind.
    platform::testing::setLanguage(QStringLiteral("fr_FR"));
    AmbrelMgr::instance()->init(QString());
    EXPECT_TRUE(AmbrelMgr::instance()->findChildren<QTranslator*>().isEmpty());
    EXPECT_EQ(QCoreApplication::translate("AmbrelMgr", "Operation content"),
              QStringLiteral("Operation content"));
}

TEST_F(AmbrelMgrStartup, MissingResourceFileIsLogged)
{
    // The assertion ensures that the file existed and is gone; otherwise the expected warning
    // would prove nothing.
    ASSERT_TRUE(pack.remove(QStringLiteral("mui/default/ambrel.data")));
    AmbrelMgr::instance()->init(QString());
    EXPECT_TRUE(logHasLine(QStringLiteral("[AmbrelMgr::registerResource] Resource file does not exists!"),
                           QStringLiteral("warning")));
}

// Fixture for starts without a pack; tests that need one after all create it locally.
class AmbrelMgrWithoutPack : public AmbrelTest
{
};

TEST_F(AmbrelMgrWithoutPack, EmptyPackPathIsLoggedAndNothingIsRegistered)
{
    AmbrelMgr::instance()->init(QString());
    EXPECT_TRUE(AmbrelMgr::instance()->resPackPath().isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[AmbrelMgr::registerResource] Res pack path is empty!"),
                           QStringLiteral("warning")));
}

TEST_F(AmbrelMgrWithoutPack, ThemeIsNotLookedForInTheWorkingFolder)
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    mgr->init(QString());
    ASSERT_NE(mgr->skin(), nullptr);
    ASSERT_EQ(mgr->skin()->subPackages().size(), 1);
    EXPECT_EQ(mgr->skin()->subPackages().first().name, QStringLiteral("ambrel"));
    // An empty pack path must stay empty: appending the theme's subfolder to it would give a path
    // outside any pack. The sub-package itself is still added.
    EXPECT_TRUE(mgr->skin()->subPackages().first().path.isEmpty())
        << mgr->skin()->subPackages().first().path.toStdString();
}

TEST_F(AmbrelMgrWithoutPack, QuitDestroysTheManagerAndTheNextInstanceIsFresh)
{
    TempResPack pack;
    // The guarded pointer becomes null when the object is destroyed, which makes the destruction
    // visible after the quit cycle.
    QPointer<AmbrelMgr> first = AmbrelMgr::instance();
    first->init(QStringLiteral("/m"));
    runQuitCycle();
    EXPECT_TRUE(first.isNull());
    AmbrelMgr* second = AmbrelMgr::instance();
    // Empty paths show a newly built manager, since the first one had been given "/m" and a pack.
    EXPECT_TRUE(second->modulePath().isEmpty());
    EXPECT_TRUE(second->resPackPath().isEmpty());
}

TEST_F(AmbrelMgrWithoutPack, LeakCheckerRunUnregistersTheResourceFileAtDestruction)
{
    TempResPack pack;
    // Switched on before init(), so that the whole run, from registration to destruction, happens
    // in leak-checker mode.
    platform::testing::setVldTurnedOn(true);
    AmbrelMgr::instance()->init(QString());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/ambrel/images/ambrel-mark.svg")));
    runQuitCycle();
    // The resource was present before the quit cycle, so its absence now comes from the teardown.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/ambrel/images/ambrel-mark.svg")));
}

} // namespace
