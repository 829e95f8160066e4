#include "ambrel/ambrelexports.h"
#include "ambrel/ikhandlergetter.h"

#include "core/ambrelmgr.h"
#include "core/handlers/khandlergetter.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/temprespack.h"

#include "vmolite/widgets/kskin.h"

#include <QPointer>
#include <QProcess>
#include <QSignalSpy>

#include <dlfcn.h>

#include <utility>

using namespace testsupport;

namespace {

constexpr int kNmTimeoutMs = 60000;

// The module as the host sees it: loaded by path, entry points found by name.
class Exports : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // RTLD_NOW resolves the undefined functions at load, so a missing one fails here with
        // dlerror() and not in the middle of a test.
        m_module = dlopen(AMBREL_TEST_MODULE_PATH, RTLD_NOW);
        ASSERT_NE(m_module, nullptr) << dlerror();
        initModule = reinterpret_cast<InitModuleFn>(dlsym(m_module, "InitModule"));
        // Inside the fixture this member hides the linked function of the same name, which is why
        // a test that wants the linked one writes ::createHandlerGetter.
        createHandlerGetter = reinterpret_cast<CreateHandlerGetterFn>(dlsym(m_module, "createHandlerGetter"));
        ASSERT_NE(initModule, nullptr);
        ASSERT_NE(createHandlerGetter, nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when the handle can still be null.
        if (m_module)
            dlclose(m_module);
        AmbrelTest::TearDown();
    }

    void* m_module = nullptr;
    InitModuleFn initModule = nullptr;
    CreateHandlerGetterFn createHandlerGetter = nullptr;
};

TEST_F(Exports, FourEntryPointsResolveByNameToTheLinkedCopy)
{
    const std::pair<const char*, void*> entries[] = {
        {"InitModule", reinterpret_cast<void*>(&InitModule)},
        {"createHandlerGetter", reinterpret_cast<void*>(&::createHandlerGetter)},
        {"GetAppOperationPanelMgr", reinterpret_cast<void*>(&GetAppOperationPanelMgr)},
        {"GetExtensionJsApiObj", reinterpret_cast<void*>(&GetExtensionJsApiObj)},
    };
    // A second copy of the module in the process would have its own addresses and its own manager,
    // and the tests that look at AmbrelMgr directly would then watch the wrong one.
    for (const auto& [name, linked] : entries)
        EXPECT_EQ(dlsym(m_module, name), linked) << name << ": not the module this test links";
}

TEST(ShippedModule, ExportsItsEntryPointsOnly)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(AMBREL_TEST_SHIPPED_MODULE_PATH)});
    ASSERT_TRUE(nm.waitForFinished(kNmTimeoutMs)) << "nm did not run";
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
    QStringList names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3)
            names.append(QString::fromLatin1(fields.last()));
    }
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("GetAppOperationPanelMgr"), QStringLiteral("GetExtensionJsApiObj"),
                           QStringLiteral("InitModule"), QStringLiteral("createHandlerGetter")}));
}

TEST_F(Exports, HandlerGetterBeforeInitModuleCreatesTheManagerWithoutPackFolder)
{
    // The pack exists before the getter is made, so the empty path below shows that only
    // initModule picks the folder up.
    TempResPack pack;
    Ambrel::IKHandlerGetter* getter = createHandlerGetter();
    ASSERT_NE(getter, nullptr);
    EXPECT_EQ(createHandlerGetter(), getter);
    // The loaded module is the copy this test links: one manager per process.
    EXPECT_TRUE(AmbrelMgr::instance()->resPackPath().isEmpty());
    initModule(QStringLiteral("/module"));
    EXPECT_EQ(AmbrelMgr::instance()->resPackPath(), pack.path());
    EXPECT_EQ(createHandlerGetter(), getter);
}

TEST_F(Exports, GetterHandsOutEachHandlerOnceWhileItLives)
{
    Ambrel::IKHandlerGetter* getter = createHandlerGetter();
    ASSERT_NE(getter->getNorvaneHandler(), nullptr);
    // Two calls in a row must give the same pointer, not a handler for each call.
    EXPECT_EQ(getter->getNorvaneHandler(), getter->getNorvaneHandler());
    EXPECT_NE(getter->getCommonHandler(), nullptr);
    EXPECT_NE(getter->getPrivilegeHandler(), nullptr);
    EXPECT_NE(getter->getPromotionHandler(), nullptr);
}

TEST_F(Exports, OneSkinChangeGivesOneSignal)
{
    initModule(QStringLiteral("/module"));
    QSignalSpy spy(AmbrelMgr::instance(), &AmbrelMgr::skinChanged);
    AmbrelMgr::instance()->skin()->setSkinName(QStringLiteral("dark"));
    // A signal connected twice along the way would make this count 2.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(Exports, AfterQuitTheNextCallMakesAFreshManagerWhileTheOldGetterLivesOn)
{
    TempResPack pack;
    initModule(QStringLiteral("/module"));
    Ambrel::IKHandlerGetter* getter = createHandlerGetter();
    // QPointer turns null when its object is destroyed, so the checks after quit can tell who
    // survived without touching freed memory.
    QPointer<QObject> getterObject = AmbrelMgr::instance()->handlerGetter();
    QPointer<AmbrelMgr> first = AmbrelMgr::instance();
    runQuitCycle();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(getterObject.isNull()) << "the getter has no parent; the host may still hold it";
    EXPECT_NE(getter->getCommonHandler(), nullptr);
    // The pack is still on disk, but this manager is new and has not been through initModule, so
    // its path is empty again.
    EXPECT_TRUE(AmbrelMgr::instance()->resPackPath().isEmpty());
    EXPECT_NE(createHandlerGetter(), nullptr);
}

} // namespace
