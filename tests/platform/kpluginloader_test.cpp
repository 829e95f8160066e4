// The plug-in loader: it answers on a later turn, once per load, with the
// plug-in's folder on success, and not at all once it is gone. The process
// start that takes one command-line text.

#include "vmolite/facades/kpluginloader.h"
#include "vmolite/facades/startprocess.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"

#include "testing/platformstate.h"
#include "testing/processtesting.h"

#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace pt = platform::testing;

namespace {

class PluginLoader : public testsupport::AmbrelTest
{
};

class StartProcess : public testsupport::AmbrelTest
{
};

TEST_F(PluginLoader, TheFeedbackPluginLoadsFromItsFolderOnALaterTurn)
{
    // Both spies are connected before load(), so a signal sent from inside the call would be
    // counted and fail the zero check that follows it.
    KPluginLoader loader(QStringLiteral("ostrelda"), QString());
    QSignalSpy loaded(&loader, &KPluginLoader::pluginLoadSuccess);
    QSignalSpy failed(&loader, &KPluginLoader::pluginLoadFailed);
    loader.load(1);
    EXPECT_EQ(loaded.count(), 0) << "never inside the call";
    testsupport::drainPostedEvents();
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(loader.isLoaded());
    // fileName() gives the part after the last slash, so the reported path has to end in the
    // plug-in's own folder name without a trailing slash.
    EXPECT_EQ(QFileInfo(loader.pluginDirPath()).fileName(), QStringLiteral("ostrelda"));
    EXPECT_TRUE(QFileInfo::exists(loader.pluginDirPath() + QStringLiteral("/dialog.html")));
}

TEST_F(PluginLoader, AMissingPluginFailsAndAGoneLoaderAnswersNothing)
{
    // The folder exists but holds no "ostrelda", which makes the load fail. QTemporaryDir removes
    // it when the test ends, after the last load.
    QTemporaryDir empty;
    pt::setPluginFolder(empty.path());
    KPluginLoader missing(QStringLiteral("ostrelda"), QString());
    QSignalSpy failed(&missing, &KPluginLoader::pluginLoadFailed);
    missing.load(1);
    testsupport::drainPostedEvents();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(missing.pluginDirPath().isEmpty());

    int answers = 0;
    // Created with new so that it can be deleted between the request and its answer. Both outcomes
    // raise the same counter, so a late answer of either kind is noticed.
    auto* gone = new KPluginLoader(QStringLiteral("ostrelda"), QString());
    QObject::connect(gone, &KPluginLoader::pluginLoadFailed, [&] { ++answers; });
    QObject::connect(gone, &KPluginLoader::pluginLoadSuccess, [&] { ++answers; });
    gone->load(1);
    delete gone;
    testsupport::drainPostedEvents();
    EXPECT_EQ(answers, 0);
}

TEST_F(StartProcess, AnArgumentTextIsSplitIntoArguments)
{
    // With starting disabled no program is launched and the request is only recorded. Older
    // records are cleared first, so the one entry expected below is this call's.
    pt::setProcessStartEnabled(false);
    pt::clearRecordedProcessStarts();
    vmolite::startProcess(QStringLiteral("/opt/suite/launcher"),
                          QStringLiteral("/kestrune /showtofront \"plugin://a b\""));
    const QList<pt::ProcessStart> starts = pt::recordedProcessStarts();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().program, QStringLiteral("/opt/suite/launcher"));
    EXPECT_EQ(starts.first().arguments, QStringList({"/kestrune", "/showtofront", "plugin://a b"}));
}

} // namespace
