#include "core/ambrelmgr.h"
#include "workflow/config/kprivilegeconfigmgr.h"
#include "workflow/config/kprivmanifests.h"
#include "workflow/config/operationinfogetter.h"
#include "workflow/engine/kworkflowtemplate.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"
#include "support/temprespack.h"

#include "zorplin/pluginresource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// Both paths are relative to the root of the resource pack.
const char kTemplates[] = "cfgs/templates.json";
const char kManifests[] = "cfgs/privmanifests.json";

// Mixes good and bad entries: 42 is no object, {} has no content, and "broken" has no end node.
// "twice" comes three times, and since the last is invalid, the second is the one that should
// remain.
const char kTemplatesFixture[] = R"({"workflowtemplates": [
    {"id": "standard_operation_flow", "rootnode": "login", "nodes": [
        {"id": "login", "type": "loginverify", "routerules": [
            {"condition": "${result}==success", "target": "show"}, {"condition": "default", "target": "end"}]},
        {"id": "show", "type": "operation", "routerules": [{"condition": "default", "target": "end"}]},
        {"id": "end", "type": "end"}]},
    42, {},
    {"id": "broken", "rootnode": "a", "nodes": [{"id": "a", "type": "operation"}]},
    {"id": "twice", "description": "first", "rootnode": "e1", "nodes": [
        {"id": "e1", "type": "end"}, {"id": "e2", "type": "end"}]},
    {"id": "twice", "description": "second", "rootnode": "e1", "nodes": [
        {"id": "e1", "type": "end"}, {"id": "e2", "type": "end"}]},
    {"id": "twice", "description": "third but invalid", "rootnode": ""}
]})";

// Holds valid entries only, for the test that compares the full list of warnings; the bad entries
// above would add lines of their own.
const char kCleanTemplates[] = R"({"workflowtemplates": [
    {"id": "standard_operation_flow", "rootnode": "show", "nodes": [
        {"id": "show", "type": "operation", "routerules": [{"condition": "default", "target": "end"}]},
        {"id": "end", "type": "end"}]}
]})";

// A position is appended to the function id after an underscore, as in "save_toolbar", and a
// plug-in's name is put in front, as in "plugA_share". "hostfn_" exists to show what a lookup with
// an empty position tries first.
const char kManifestsFixture[] = R"({"manifests": {
    "common": {"privCheckPoint": {"wfTemplateId": "standard_operation_flow"},
               "operationInfo": {"K4": {"norvaneFilter": {"scene": "k4"}}},
               "x": 1, "o": {"p": 1, "q": 2}},
    "save": {"${base}": "common", "x": 2, "o": {"q": 3}},
    "save_toolbar": {"${base}": "save", "privCheckPoint": {"wfTemplateId": "tpl_toolbar"}},
    "hostfn": {"x": "plain"},
    "hostfn_": {"x": "trailing underscore"},
    "plugA_share": {"x": 2, "y": 3, "operationInfo": {"K9": {"norvaneFilter": {"from": "builtin"}}}}
}})";

// K9 and x also appear in the built-in "plugA_share" with other values, so a result shows which
// side each one came from.
const char kPluginManifest[] = R"({"manifests": {
    "share_base": {"operationInfo": {"K9": {"norvaneFilter": {"from": "plugin"}}}},
    "share": {"${base}": "share_base", "x": 1},
    "share_bottom": {"x": 5}
}})";

// Text that does not parse gives an empty object.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Keys come out sorted, so the expected literals may list theirs in any order.
std::string compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Makes missing parent folders and replaces old content. A short write counts as failure, and the
// file is closed when it goes out of scope, so the content can be read once this returns.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Takes every level except "info", in the order logged, so a line of an unforeseen level also
// breaks an exact comparison.
QStringList warningsAndErrors()
{
    QStringList lines;
    for (const CapturedLogLine& line : capturedLog()) {
        if (line.level != QStringLiteral("info"))
            lines << line.text;
    }
    return lines;
}

class PrivilegeConfig : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // A fatal failure here keeps the test body from running, so the tests can rely on the
        // files being there.
        ASSERT_TRUE(pack.isValid());
        ASSERT_TRUE(pack.write(QLatin1String(kTemplates), kTemplatesFixture));
        ASSERT_TRUE(pack.write(QLatin1String(kManifests), kManifestsFixture));
        ASSERT_TRUE(plugin.isValid());
        ASSERT_TRUE(writeFile(pluginMeta(), kPluginManifest));
        zorplin::setPluginResourcePath(QStringLiteral("plugA"), plugin.path());
    }

    // The registered path outlives the fixture while the folder is deleted with it, so the entry
    // is emptied to keep later tests from pointing at a folder that is gone.
    void TearDown() override
    {
        zorplin::setPluginResourcePath(QStringLiteral("plugA"), QString());
        AmbrelTest::TearDown();
    }

    QString pluginMeta() const { return QDir(plugin.path()).filePath(QStringLiteral("meta.json")); }

    TempResPack pack;
    QTemporaryDir plugin;
    // Built before SetUp has written any file, which works only because the constructor reads
    // nothing. As the last member it is also destroyed first, while both folders still exist.
    KPrivilegeConfigMgr config;
};

// A position with its own manifest uses it, and one without falls back to the plain function.
// "save" at "toolbar" runs through save_toolbar, save and common and differs only in its template,
// while "menu" has no entry and gives the same as no position.
TEST_F(PrivilegeConfig, ManifestLookupMergesPluginBuiltinAndInheritance)
{
    struct Case
    {
        const char* funcId;
        const char* pluginName;
        const char* position;
        const char* manifest;
        const char* templateId;
    };
    // For "share" of plugA the plug-in gives x 1 and, through share_base, K9 from "plugin"; the
    // built-in plugA_share then adds only y 3, as its x 2 and its K9 lose. At "bottom" the
    // plug-in's share_bottom is used, which has x 5 and no base, so K9 is filled from the built-in
    // file.
    const Case cases[] = {
        {"save", "", "",
         R"({"o": {"p": 1, "q": 3}, "operationInfo": {"K4": {"norvaneFilter": {"scene": "k4"}}},
             "privCheckPoint": {"wfTemplateId": "standard_operation_flow"}, "x": 2})",
         "standard_operation_flow"},
        {"save", "", "toolbar",
         R"({"o": {"p": 1, "q": 3}, "operationInfo": {"K4": {"norvaneFilter": {"scene": "k4"}}},
             "privCheckPoint": {"wfTemplateId": "tpl_toolbar"}, "x": 2})",
         "tpl_toolbar"},
        {"save", "", "menu",
         R"({"o": {"p": 1, "q": 3}, "operationInfo": {"K4": {"norvaneFilter": {"scene": "k4"}}},
             "privCheckPoint": {"wfTemplateId": "standard_operation_flow"}, "x": 2})",
         "standard_operation_flow"},
        // Without a position the built-in key tried first ends in an underscore.
        {"hostfn", "", "", R"({"x": "trailing underscore"})", ""},
        {"hostfn", "", "side", R"({"x": "plain"})", ""},
        {"unknown", "", "", "{}", ""},
        // The plug-in's own values win; the built-in manifest fills the rest.
        {"share", "plugA", "",
         R"({"operationInfo": {"K9": {"norvaneFilter": {"from": "plugin"}}}, "x": 1, "y": 3})", ""},
        {"share", "plugA", "bottom",
         R"({"operationInfo": {"K9": {"norvaneFilter": {"from": "builtin"}}}, "x": 5, "y": 3})", ""},
        {"share", "plugA", "nope",
         R"({"operationInfo": {"K9": {"norvaneFilter": {"from": "plugin"}}}, "x": 1, "y": 3})", ""},
        {"other", "plugA", "", "{}", ""},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.funcId) + "/" + c.pluginName + "/" + c.position;
        KPrivManifests* manifests = config.getManifests(QLatin1String(c.funcId), QLatin1String(c.pluginName),
                                                        QLatin1String(c.position));
        // An unknown function gives an object with an empty manifest, not null. Null is the answer
        // for a plug-in whose manifest cannot be loaded.
        ASSERT_TRUE(manifests) << name;
        EXPECT_EQ(compact(manifests->manifest()), compact(json(c.manifest))) << name;
        EXPECT_EQ(manifests->getWfTemplateId(), QLatin1String(c.templateId)) << name;
        EXPECT_EQ(manifests->funcId(), QLatin1String(c.funcId)) << name;
        EXPECT_EQ(manifests->position(), QLatin1String(c.position)) << name;
        // The manager is the QObject parent, so these objects are deleted with it and a caller
        // must not keep the pointer longer.
        EXPECT_EQ(manifests->parent(), &config) << name;
    }
    // Falling back from "share_nope" to "share" succeeds but still leaves this warning about the
    // key tried first.
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KPrivHelper::parseManifestRawData] manifest with key [share_nope] is empty"),
        QStringLiteral("warning"), QStringLiteral("fendral")));
    EXPECT_TRUE(logHasLine(QStringLiteral("[KPrivilegeConfigMgr::Data::mergeWithBuiltinCfg] manifest with "
                                          "funcid=[unknown] and pos=[] not found in builtin config. skip!"),
                           QStringLiteral("info"), QStringLiteral("fendral")));
    EXPECT_TRUE(
        logHasLine(QStringLiteral("[KPrivilegeConfigMgr::Data::mergeWithBuiltinCfg] save_toolbar found in "
                                  "builtin config"),
                   QStringLiteral("info"), QStringLiteral("fendral")));
}

// The same three arguments give the same pointer, and a different position gives another object.
// Callers thus share one object per key, and a change made through one pointer is seen by all
// holders.
TEST_F(PrivilegeConfig, ManifestsAreCachedPerLookupKey)
{
    KPrivManifests* save = config.getManifests(QStringLiteral("save"), QString(), QString());
    ASSERT_TRUE(save);
    EXPECT_EQ(config.getManifests(QStringLiteral("save"), QString(), QString()), save);
    KPrivManifests* toolbar =
        config.getManifests(QStringLiteral("save"), QString(), QStringLiteral("toolbar"));
    EXPECT_NE(toolbar, save);
    EXPECT_EQ(config.getManifests(QStringLiteral("save"), QString(), QStringLiteral("toolbar")), toolbar);
    KPrivManifests* share = config.getManifests(QStringLiteral("share"), QStringLiteral("plugA"), QString());
    ASSERT_TRUE(share);
    // A cached plug-in manifest is not read again.
    ASSERT_TRUE(writeFile(pluginMeta(), R"({"manifests": {"share": {"x": 42}}})"));
    EXPECT_EQ(config.getManifests(QStringLiteral("share"), QStringLiteral("plugA"), QString()), share);
    // The file now says 42, so 1 proves that the cached object was neither replaced nor refreshed.
    EXPECT_EQ(share->manifest().value(QStringLiteral("x")).toInt(), 1);

    // One that was destroyed is made again rather than answered as null.
    QPointer<KPrivManifests> guard(save);
    delete save;
    KPrivManifests* again = config.getManifests(QStringLiteral("save"), QString(), QString());
    // The pointer is not compared with the old one, because a new object may be placed at the
    // freed address. Its content is checked instead: x is 2 again.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->manifest().value(QStringLiteral("x")).toInt(), 2);
}

// Runs one manager through three states of the same file: missing, present with an empty
// "manifests" object, and good. The first two give null with different warnings, and since a
// failure is not cached, the third request succeeds.
TEST_F(PrivilegeConfig, UnreadablePluginManifestGivesNullAndIsTriedAgain)
{
    ASSERT_TRUE(QFile::remove(pluginMeta()));
    EXPECT_EQ(config.getManifests(QStringLiteral("share"), QStringLiteral("plugA"), QString()), nullptr);
    EXPECT_TRUE(logHasLine(QStringLiteral("[KJsonObjectLoader::setup] [%1] is not exists").arg(pluginMeta()),
                           QStringLiteral("warning"), QStringLiteral("fendral")));
    // Objects released with deleteLater wait for an event loop, and none runs here, so the pending
    // deletions are carried out by hand before counting children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(config.findChildren<KPrivManifests*>().isEmpty()) << "the refused object is not kept";

    ASSERT_TRUE(writeFile(pluginMeta(), R"({"manifests": {}})"));
    clearCapturedLog();
    EXPECT_EQ(config.getManifests(QStringLiteral("share"), QStringLiteral("plugA"), QString()), nullptr);
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KPrivManifests::setup] manifests object is empty, path=%1").arg(pluginMeta()),
        QStringLiteral("warning"), QStringLiteral("fendral")));

    ASSERT_TRUE(writeFile(pluginMeta(), kPluginManifest));
    KPrivManifests* share = config.getManifests(QStringLiteral("share"), QStringLiteral("plugA"), QString());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->manifest().value(QStringLiteral("x")).toInt(), 1);
}

// With an empty folder, "meta.json" would become a relative path and resolve against the working
// folder. The test puts a valid manifest exactly there, so a lookup that tried it would succeed
// and be noticed.
TEST_F(PrivilegeConfig, PluginWithoutFolderNeverReadsTheWorkingFolder)
{
    QTemporaryDir working;
    ASSERT_TRUE(writeFile(QDir(working.path()).filePath(QStringLiteral("meta.json")), kPluginManifest));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    KPrivManifests* manifests =
        config.getManifests(QStringLiteral("share"), QStringLiteral("plugZ"), QString());
    // Restored before the checks, because the working folder is process-wide and the temporary one
    // is deleted at the end of the test.
    QDir::setCurrent(previous);
    EXPECT_EQ(manifests, nullptr);
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KPrivilegeConfigMgr::getManifests] plugin resource path is empty, plugin=plugZ"),
        QStringLiteral("warning"), QStringLiteral("fendral")));
    EXPECT_TRUE(config.findChildren<KPrivManifests*>().isEmpty());
}

// Only valid templates are kept, under their ids. The second "twice" replaces the first, and the
// third is dropped for its empty root node before it can replace anything.
TEST_F(PrivilegeConfig, TemplatesValidOnlyLaterDuplicateWins)
{
    KWorkflowTemplate* standard = config.getWorkflowTemplate(QStringLiteral("standard_operation_flow"));
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->parent(), &config);
    EXPECT_EQ(standard->configMgr(), &config);
    EXPECT_EQ(standard->rootNodeId(), QStringLiteral("login"));
    // An invalid template, an empty id and an unknown id all give null, so only the log tells them
    // apart.
    EXPECT_EQ(config.getWorkflowTemplate(QStringLiteral("broken")), nullptr);
    EXPECT_EQ(config.getWorkflowTemplate(QString()), nullptr);
    EXPECT_EQ(config.getWorkflowTemplate(QStringLiteral("nowhere")), nullptr);
    KWorkflowTemplate* twice = config.getWorkflowTemplate(QStringLiteral("twice"));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->description(), QStringLiteral("second"));
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KWorkflowTemplate::Data::isValid] Incompletely template,  has no end node."),
        QStringLiteral("warning"), QStringLiteral("fendral")));
    EXPECT_TRUE(logHasLine(QStringLiteral("[KWorkflowTemplate::Data::isValid] rootNode id is empty"),
                           QStringLiteral("warning"), QStringLiteral("fendral")));
}

TEST_F(PrivilegeConfig, PackFilesAreReadOnceOnTheFirstRequest)
{
    // Creating the manager reads nothing.
    ASSERT_TRUE(pack.remove(QLatin1String(kTemplates)));
    ASSERT_TRUE(pack.write(QLatin1String(kTemplates), kTemplatesFixture));
    // Parsing the fixture's templates logs warnings about the bad entries, so an empty log shows
    // that nothing has been parsed yet.
    EXPECT_TRUE(capturedLog().isEmpty());

    // Asking for a manifest reads the templates file as well. The rewrite that follows comes too
    // late, although no template has been requested so far.
    ASSERT_TRUE(config.getManifests(QStringLiteral("save"), QString(), QString()));
    ASSERT_TRUE(pack.write(QLatin1String(kTemplates), R"({"workflowtemplates": []})"));
    ASSERT_TRUE(pack.write(QLatin1String(kManifests), R"({"manifests": {"late": {"x": 1}}})"));
    EXPECT_TRUE(config.getWorkflowTemplate(QStringLiteral("standard_operation_flow")));
    // "late" is only in the rewritten file, so it counts as unknown. The call can be dereferenced
    // at once because an unknown function still gives an object.
    EXPECT_TRUE(config.getManifests(QStringLiteral("late"), QString(), QString())->manifest().isEmpty());
}

// An empty pack path does not use up the single read: the request fails with a warning, and the
// files are read by the next request made after the path is set.
TEST_F(PrivilegeConfig, EmptyPackPathIsTriedAgainOnTheNextRequest)
{
    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), QString());
    EXPECT_EQ(config.getWorkflowTemplate(QStringLiteral("standard_operation_flow")), nullptr);
    EXPECT_TRUE(
        logHasLine(QStringLiteral("[KPrivilegeConfigMgr::Data::ensureParseConfig] Res pack path is empty!"),
                   QStringLiteral("warning"), QStringLiteral("fendral")));
    // Even without a pack the lookup gives an object, only with nothing in it.
    KPrivManifests* before = config.getManifests(QStringLiteral("save"), QString(), QString());
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->manifest().isEmpty()) << "no built-in manifests without the pack";

    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), pack.path());
    EXPECT_TRUE(config.getWorkflowTemplate(QStringLiteral("standard_operation_flow")));
    // Asks for a position not requested before, so the answer cannot be the empty object made
    // above. The plug-in name is an empty string here rather than a null one, and both mean no
    // plug-in.
    EXPECT_EQ(config.getManifests(QStringLiteral("save"), QStringLiteral(""), QStringLiteral("toolbar"))
                  ->getWfTemplateId(),
              QStringLiteral("tpl_toolbar"));
}

// The two files are independent: each row spoils one of them, and the other must still load. A
// spoiled file costs exactly one warning.
TEST_F(PrivilegeConfig, MissingOrBadPackFilesLeaveTheirPieceEmpty)
{
    struct Case
    {
        const char* name;
        const char* templates; // null: the file is missing
        const char* manifests;
        QString warning;
    };
    const Case cases[] = {
        {"no templates file", nullptr, kManifestsFixture,
         QStringLiteral("[KJsonObjectLoader::setup] [%1] is not exists")
             .arg(pack.filePath(QLatin1String(kTemplates)))},
        {"empty templates", R"({"workflowtemplates": [], "other": 1})", kManifestsFixture,
         QStringLiteral("[KPrivilegeConfigMgr::Data::parseTemplate] workflow templates are empty")},
        {"no manifests file", kCleanTemplates, nullptr,
         QStringLiteral("[KJsonObjectLoader::setup] [%1] is not exists")
             .arg(pack.filePath(QLatin1String(kManifests)))},
        {"empty manifests", kCleanTemplates, R"({"manifests": {}, "other": 1})",
         QStringLiteral("[KPrivilegeConfigMgr::Data::parseManifests] manifests is empty")},
    };
    for (const Case& c : cases) {
        clearCapturedLog();
        // Both files go first, so a null entry really leaves its file missing even when an earlier
        // row wrote it.
        pack.remove(QLatin1String(kTemplates));
        pack.remove(QLatin1String(kManifests));
        if (c.templates) {
            ASSERT_TRUE(pack.write(QLatin1String(kTemplates), c.templates));
        }
        if (c.manifests) {
            ASSERT_TRUE(pack.write(QLatin1String(kManifests), c.manifests));
        }
        // A manager reads the pack only once, so each row needs a new one.
        KPrivilegeConfigMgr fresh;
        // Compares addresses, not text. That works because a row stores the address of the
        // constant itself, and it means a copy of the same text in a row would count as different.
        // The manifests check below does the same.
        EXPECT_EQ(fresh.getWorkflowTemplate(QStringLiteral("standard_operation_flow")) != nullptr,
                  c.templates == kCleanTemplates)
            << c.name;
        KPrivManifests* save = fresh.getManifests(QStringLiteral("save"), QString(), QString());
        ASSERT_TRUE(save) << c.name;
        EXPECT_EQ(save->getWfTemplateId().isEmpty(), c.manifests != kManifestsFixture) << c.name;
        // The whole list is compared, so a second warning fails the row just as a missing one
        // does.
        EXPECT_EQ(warningsAndErrors(), QStringList{c.warning}) << c.name;
    }
}

// Loads the real pack instead of the fixture's, so a mistake in the shipped JSON files fails here.
// The last check allows no warning from any of the lookups above it.
TEST_F(PrivilegeConfig, ShippedTemplatesAndManifestsLoadWithoutWarnings)
{
    // QStringLiteral accepts only a literal, so the build has to define this macro as a quoted
    // string.
    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), QStringLiteral(AMBREL_TEST_RESPACK_DIR));
    KPrivilegeConfigMgr shipped;
    for (const QString& id :
         {QStringLiteral("standard_operation_flow"), QStringLiteral("login_operation_flow")}) {
        KWorkflowTemplate* workflow = shipped.getWorkflowTemplate(id);
        ASSERT_TRUE(workflow) << id.toStdString();
        EXPECT_TRUE(workflow->isValid());
    }
    KPrivManifests* splitColumns = shipped.getManifests(QStringLiteral("splitcolumns"), QString(), QString());
    ASSERT_TRUE(splitColumns);
    EXPECT_EQ(splitColumns->getWfTemplateId(), QStringLiteral("login_operation_flow"));
    EXPECT_FALSE(OperationInfoGetter::norvaneFilter(splitColumns, QStringLiteral("AMBRDLG001")).isEmpty());
    EXPECT_FALSE(OperationInfoGetter::norvaneFilter(splitColumns, QStringLiteral("AMBRTST001")).isEmpty())
        << "inherited from the common manifest";
    // The same function uses another template at this position: login_operation_flow without one,
    // standard_operation_flow in the title bar.
    KPrivManifests* titleBar =
        shipped.getManifests(QStringLiteral("splitcolumns"), QString(), QStringLiteral("titlebar"));
    ASSERT_TRUE(titleBar);
    EXPECT_EQ(titleBar->getWfTemplateId(), QStringLiteral("standard_operation_flow"));
    // Joins the two files: the template id named by a manifest has to exist among the loaded
    // templates.
    EXPECT_TRUE(shipped.getWorkflowTemplate(titleBar->getWfTemplateId()));
    EXPECT_EQ(warningsAndErrors(), QStringList());
}

// The manager is created on the first call as a child of the module manager, and later calls
// return the same one. If it is destroyed from outside, the next call makes another instead of
// returning a dangling pointer.
TEST_F(PrivilegeConfig, ModuleManagerMakesOneOnFirstUse)
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    QPointer<KPrivilegeConfigMgr> first = mgr->privilegeConfigMgr();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), mgr);
    EXPECT_EQ(mgr->privilegeConfigMgr(), first.data());
    delete first.data();
    KPrivilegeConfigMgr* second = mgr->privilegeConfigMgr();
    ASSERT_TRUE(second);
    // The replacement starts with nothing loaded, so a template found here shows that it has read
    // the pack for itself.
    EXPECT_TRUE(second->getWorkflowTemplate(QStringLiteral("standard_operation_flow")));
}

} // namespace
