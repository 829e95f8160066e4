// The panel manager: request checks and their order, the duplicate window,
// operation widgets, prefetch off the GUI thread, creation, and how the
// module's own code reaches it.

#include "paneltest.h"

#include "ambrel/ambrelexports.h"
#include "ambrel/tipresult.h"
#include "oppanel/itiprecordtable.h"
#include "oppanel/koperationnorvaneprequest.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/loadappoperationpanelmgr.h"
#include "oppanel/tessaromgr.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "host/kcoreapplication.h"
#include "host/kpluginmanager.h"
#include "qlx/dirs.h"
#include "qlx/kapptranslators.h"
#include "testing/clocktesting.h"
#include "testing/editiontesting.h"
#include "testing/plugintesting.h"
#include "tuning/moduleknobs.h"
#include "vmolite/widgets/kskin.h"
#include "vmolite/widgets/kskiniconregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace testsupport;
using oppanel::TessaroMgr;

namespace {

// Longer than any test waits: a tip on a hung request stays open.
constexpr int kLongRequestTimeoutMs = 600000;

class PanelManager : public PanelTest
{
protected:
    // Edition values are process-wide and the base TearDown does not reset them, so they are
    // cleared here.
    void TearDown() override
    {
        platform::testing::clearEditionValues();
        PanelTest::TearDown();
    }

    // The first call creates the manager, so whatever creation reads, such as the resource file or
    // edition values, has to be arranged before it.
    TessaroMgr* mgr() { return TessaroMgr::instance(); }
};

TEST_F(PanelManager, ShowTipChecksRunInOrderAndAnswerOnALaterTurnWithoutARecord)
{
    struct Case
    {
        const char* name;
        bool supported;
        int type;
        const char* key;
        QVariantMap params;
        int result;
    };
    const QVariantMap badReplace{{"textReplaceMap", QVariantMap{{"${}", "x"}}}};
    const Case cases[] = {
        {"unsupported edition", false, oppanel::TipTypeNone, "", badReplace, oppanel::TipResultNotSupported},
        {"no type before empty key", true, oppanel::TipTypeNone, "", badReplace, oppanel::TipResultNoType},
        {"empty key before text keys", true, oppanel::TipTypeWidget, "", badReplace,
         oppanel::TipResultEmptyKey},
        {"invalid text keys", true, oppanel::TipTypeWidget, "CHK001", badReplace,
         oppanel::TipResultInvalidConfig},
    };
    for (const Case& c : cases) {
        platform::testing::setEditionValue("FeatureSupport", "PromotionDialog", c.supported);
        TipAnswers answers;
        oppanel::TipInfo info = answers.tip(QLatin1String(c.key), c.type);
        info.params = c.params;
        mgr()->showTip(info);
        EXPECT_TRUE(answers.answers.isEmpty()) << c.name; // never inside the call
        ASSERT_TRUE(answers.waitFor(1)) << c.name;
        ASSERT_TRUE(waitUntilQuiet()) << c.name;
        EXPECT_EQ(answers.results(), QList<int>{c.result}) << c.name;
        EXPECT_FALSE(mgr()->hasTipRecord(QLatin1String(c.key))) << c.name;
    }
    EXPECT_EQ(m_server.postCount(), 0);
}

TEST_F(PanelManager, SecondRequestWithin5000MsIsADuplicateAndKeepsTheFirstRecord)
{
    writeTip("DUP001", widgetElement());
    m_server.setFault("DUP001", KNorvaneDevFault::hung());              // the first tip stays unfinished
    platform::tuning::tipRequestTimeoutMs().set(kLongRequestTimeoutMs); // and is not timed out
    platform::testing::setCurrentDateTime(QDateTime::fromMSecsSinceEpoch(1700000000000));
    TipAnswers first;
    oppanel::TipInfo firstInfo = first.tip("DUP001");
    mgr()->showTip(firstInfo);
    ASSERT_TRUE(mgr()->hasTipRecord("DUP001"));

    platform::testing::advanceClock(5000);
    TipAnswers second;
    oppanel::TipInfo secondInfo = second.tip("DUP001");
    mgr()->showTip(secondInfo);
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(second.results(), QList<int>{oppanel::TipResultGeneric});
    EXPECT_TRUE(logContains("duplicateRequest: true"));
    EXPECT_EQ(mgr()->tipRecordStart("DUP001"), 1700000000000);
    EXPECT_TRUE(m_events.named("vas_module_win").isEmpty()); // no failure event for a duplicate

    platform::testing::advanceClock(1);
    TipAnswers third;
    oppanel::TipInfo thirdInfo = third.tip("DUP001");
    mgr()->showTip(thirdInfo);
    EXPECT_EQ(mgr()->tipRecordStart("DUP001"), 1700000005001);
    // It goes on to its own proxy, whose request waits on the first one's.
    ASSERT_TRUE(waitUntil([&] {
        return !eventsWith(m_events.events(), "norvane_request_pending", "type", "hitpending").isEmpty();
    }));
    drainPostedEvents();
    EXPECT_TRUE(third.answers.isEmpty());
    EXPECT_TRUE(first.answers.isEmpty());
}

TEST_F(PanelManager, FinishedTipRemovesItsRecordThroughResultReporting)
{
    // Result reporting reaches the records through this interface, so current() has to be the
    // manager itself. The cast picks the base-class address that the comparison needs.
    EXPECT_EQ(oppanel::ITipRecordTable::current(), static_cast<oppanel::ITipRecordTable*>(mgr()));
    writeTip("REC001", widgetElement());
    TipAnswers answers;
    oppanel::TipInfo info = answers.tip("REC001");
    mgr()->showTip(info);
    // The record is made inside showTip, before any event runs; it must be gone again once the
    // answer has arrived.
    EXPECT_TRUE(mgr()->hasTipRecord("REC001"));
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultNativeWindow});
    EXPECT_FALSE(mgr()->hasTipRecord("REC001"));
}

TEST_F(PanelManager, OperationWidgetWithoutRequesterOrLiveParentEndsWithoutARecord)
{
    struct Case
    {
        const char* name;
        bool requester;
        bool parent;
    };
    for (const Case& c : {Case{"null requester", false, true}, Case{"no parent", true, false}}) {
        TipAnswers answers;
        oppanel::TipInfo info = answers.tip("OPW001");
        if (c.parent)
            info.parent = m_host.get();
        int delivered = 0;
        // The answer still arrives with a null requester, because the callback that tip() put into
        // `info` belongs to `answers`. The delivery callback must not run at all, not even with a
        // null widget.
        mgr()->getOperationWidget(c.requester ? &answers : nullptr, info, [&](QWidget*) { ++delivered; });
        ASSERT_TRUE(answers.waitFor(1)) << c.name;
        EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultGeneric}) << c.name;
        EXPECT_FALSE(mgr()->hasTipRecord("OPW001")) << c.name;
        EXPECT_EQ(delivered, 0) << c.name;
    }
}

TEST_F(PanelManager, OperationWidgetDeliversTheNativeWindowAfterTheImmediateResult)
{
    writeTip("OPW002", widgetElement(QStringLiteral("Go premium")));
    TipAnswers answers;
    oppanel::TipInfo info = answers.tip("OPW002");
    info.parent = m_host.get();
    QList<QPointer<QWidget>> delivered;
    mgr()->getOperationWidget(&answers, info, [&](QWidget* widget) { delivered.append(widget); });
    EXPECT_TRUE(mgr()->hasTipRecord("OPW002"));
    ASSERT_TRUE(answers.waitFor(1));
    ASSERT_EQ(delivered.size(), 1);
    ASSERT_FALSE(delivered.first().isNull());
    EXPECT_EQ(delivered.first()->parentWidget(), m_host.get());
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(answers.results(), QList<int>{oppanel::TipResultNativeWindow});
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(PanelManager, PrequestOffTheGuiThreadChangesNothing)
{
    TessaroMgr* manager = mgr();
    QThread* worker =
        QThread::create([manager] { manager->prequest({"PRE001"}, oppanel::KeepUntilReplaced, {}, {}); });
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    drainPostedEvents();
    EXPECT_EQ(manager->findChild<oppanel::KOperationNorvanePrequest*>(), nullptr);
    EXPECT_EQ(m_server.postCount(), 0);

    manager->prequest({"PRE001"}, oppanel::KeepUntilReplaced, {}, {});
    EXPECT_NE(manager->findChild<oppanel::KOperationNorvanePrequest*>(), nullptr);
    EXPECT_TRUE(waitForPosts(1));
}

TEST_F(PanelManager, CreationRegistersResourcesTranslationAndSkinPackage)
{
    ASSERT_NE(mgr(), nullptr);
    // As a child of the application object the manager is destroyed together with it.
    EXPECT_EQ(mgr()->parent(), QCoreApplication::instance());
    // A ":/" path exists only once its resource data is registered, so this proves the
    // registration itself.
    EXPECT_TRUE(QFile::exists(":/icons_svg/other/tessaro_tip.svg"));
    EXPECT_FALSE(logContains("resource file does not exist."));

    qlx::KAppTranslators* translators = KCoreApplication::instance()->translator();
    ASSERT_FALSE(translators->requests().isEmpty());
    // The last request is checked because others may have been made before the manager's. It names
    // the "mui/" folder and the bare file name; the file installed comes from the zh_CN folder
    // below it.
    EXPECT_EQ(translators->requests().last().first, QDir(m_pack.path()).filePath("mui/"));
    EXPECT_EQ(translators->requests().last().second, QStringList{"tessaro.qm"});
    EXPECT_TRUE(
        translators->installedFiles().contains(QDir(m_pack.path()).absoluteFilePath("mui/zh_CN/tessaro.qm")));

    KSkin* skin = QCoreApplication::instance()->findChild<KSkin*>();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->iconRegistry(), nullptr);
    bool iconFolder = false;
    // The folder may stand anywhere in the registry, so the loop collects a match from any
    // position instead of relying on the last entry.
    for (const KSkinIconRegistry::Folder& folder : skin->iconRegistry()->folders())
        iconFolder |= folder.path == ":/icons_svg/other" && folder.kind == 2;
    EXPECT_TRUE(iconFolder);
    const KSkin::SubPackage package = skin->subPackages().last();
    EXPECT_EQ(package.name, "tessaro");
    EXPECT_EQ(package.path, QDir(m_pack.path()).filePath("mui/default/theme"));
    // With no edition value set, the product part of this path is "orvia"; the next test sets one
    // and expects "nordwin" in the same place.
    const QString addon = qlx::dirs::velmoorHome() + "/orvia/addons/data/win-x64/ambrel";
    EXPECT_EQ(package.extra, QDir(addon).absolutePath());
    EXPECT_TRUE(QFileInfo(addon).isDir());
}

TEST_F(PanelManager, CreationWithoutResourceFileLogsItAndGoesOn)
{
    // Has to happen before the first mgr() call, since the file is looked for during creation.
    ASSERT_TRUE(m_pack.remove("mui/default/tessaro.data"));
    // Takes the translators away as well, so creation has to get through without either of them.
    platform::testing::setTranslatorsAvailable(false);
    platform::testing::setEditionValue("PluginPlatformProductName", "value", "nordwin");
    ASSERT_NE(mgr(), nullptr);
    EXPECT_TRUE(logHasLine(
        "[oppanel::TessaroMgrPrivate::registerResource] resource file does not exist. file_path: " +
            m_pack.filePath("mui/default/tessaro.data"),
        "error"));
    EXPECT_TRUE(QFileInfo(qlx::dirs::velmoorHome() + "/nordwin/addons/data/win-x64/ambrel").isDir());
}

TEST_F(PanelManager, ManagerIsMadeOnceAndNeverAgainAfterItsEnd)
{
    TessaroMgr* first = mgr();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mgr(), first);
    EXPECT_EQ(GetAppOperationPanelMgr(), static_cast<oppanel::IAppOperationPanelMgr*>(first));
    // QObject's destructor is virtual, so deleting through the base pointer runs the manager's
    // whole destruction.
    delete static_cast<QObject*>(first); // as when the application object ends
    EXPECT_EQ(TessaroMgr::existing(), nullptr);
    // instance() must not create a second manager after the first has ended, so later callers get
    // null, as do the exported function and the record table.
    EXPECT_EQ(mgr(), nullptr);
    EXPECT_EQ(GetAppOperationPanelMgr(), nullptr);
    EXPECT_EQ(oppanel::ITipRecordTable::current(), nullptr);
}

TEST_F(PanelManager, ModuleReachesTheManagerOnlyThroughAnAbsoluteLibraryPath)
{
    oppanel::IAppOperationPanelMgr* exported = GetAppOperationPanelMgr();
    ASSERT_NE(exported, nullptr);
    // The folder of the module this test links: loading it again finds this very copy.
    const QString libDir = QFileInfo(QStringLiteral(AMBREL_TEST_MODULE_PATH)).absolutePath();

    // A copy of the module's name in the working folder must never be picked up.
    QTemporaryDir cwd;
    ASSERT_TRUE(QFile::link(QStringLiteral(AMBREL_TEST_MODULE_PATH), cwd.filePath("libambrel.so")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(cwd.path());

    struct Case
    {
        const char* name;
        bool managerAvailable;
        QString pluginFolder; // registered plug-in; "-" none
        QString pluginPath;   // "-" the default
        bool found;
    };
    const Case cases[] = {
        {"no plug-in manager", false, "-", "-", false},
        {"loaded plug-in", true, libDir, "", true},
        {"plug-in without library falls back to the path", true, cwd.filePath("none"), libDir, true},
        {"default installation folder", true, "-", "-", true},
        {"nothing absolute", true, ".", "", false},
        {"relative path only", true, "-", ".", false},
    };
    for (const Case& c : cases) {
        platform::testing::resetPluginControls();
        platform::testing::setPluginManagerAvailable(c.managerAvailable);
        if (c.pluginFolder != "-")
            KPluginManager::getInstance()->registerPlugin("ambrel", c.pluginFolder);
        if (c.pluginPath != "-")
            platform::testing::setPluginPath("ambrel", c.pluginPath);
        EXPECT_EQ(oppanel::loadAppOperationPanelMgr(), c.found ? exported : nullptr) << c.name;
    }
    QDir::setCurrent(previous);
}

} // namespace
