// Engines built from templates with the module's own node-task registration.

#include "workflow/config/kprivilegeconfigmgr.h"
#include "workflow/engine/kworkflowengine.h"
#include "workflow/engine/kworkflownode.h"
#include "workflow/engine/kworkflowtemplate.h"
#include "workflow/executors/workflowregistration.h"
#include "workflow/tasks/commonoperationtask.h"
#include "workflow/tasks/loginverifier.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"
#include "support/temprespack.h"

#include <QJsonDocument>

using namespace testsupport;

namespace {

// The type in "typo" matches no registered task, but the template has its root and a separate end
// node, so it passes the validity check and fails no earlier than the engine's start.
const char kTemplates[] = R"({"workflowtemplates": [
    {"id": "standard_operation_flow", "rootnode": "login", "nodes": [
        {"id": "login", "type": "loginverify", "routerules": [
            {"condition": "${result}==success", "target": "show"}, {"condition": "default", "target": "end"}]},
        {"id": "show", "type": "operation", "routerules": [{"condition": "default", "target": "end"}]},
        {"id": "end", "type": "end"}]},
    {"id": "typo", "rootnode": "a", "nodes": [{"id": "a", "type": "operaton"}, {"id": "end", "type": "end"}]}
]})";

const char kManifests[] = R"({"manifests": {
    "save": {"operationInfo": {"K4": {"norvaneFilter": {"scene": "k4"}}}}
}})";

class BuildWorkflow : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // Registers the task types that buildWorkflow looks up by node type; without them login
        // and show would get no task.
        wf::registerWorkflow();
        ASSERT_TRUE(m_pack.isValid());
        ASSERT_TRUE(m_pack.write(QStringLiteral("cfgs/templates.json"), kTemplates));
        ASSERT_TRUE(m_pack.write(QStringLiteral("cfgs/privmanifests.json"), kManifests));
        // Created after both files are written, so it finds them whenever it reads them.
        m_mgr = std::make_unique<KPrivilegeConfigMgr>();
    }

    void TearDown() override
    {
        m_mgr.reset();
        AmbrelTest::TearDown();
    }

    TempResPack m_pack;
    std::unique_ptr<KPrivilegeConfigMgr> m_mgr;
    // Parent of the engines and tasks built here. It is destroyed with the fixture, after TearDown
    // has reset m_mgr, so whatever a test has not deleted itself outlives the manager.
    QObject m_parent;
};

TEST_F(BuildWorkflow, NodesGetTheirTasksAndTheRunsContext)
{
    KWorkflowTemplate* workflow = m_mgr->getWorkflowTemplate(QStringLiteral("standard_operation_flow"));
    ASSERT_NE(workflow, nullptr);
    qlx::priv::WorkflowParam param;
    param.funcId = QStringLiteral("save");
    param.code = QStringLiteral("K4");
    // Loading the template may log too; the lines checked below must come from the build alone.
    clearCapturedLog();

    KWorkflowEngine* engine = workflow->buildWorkflow(param, &m_parent);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->parent(), &m_parent);
    EXPECT_EQ(engine->rootNodeId(), QStringLiteral("login"));
    ASSERT_TRUE(engine->context());
    EXPECT_EQ(engine->context()->request().code, QStringLiteral("K4"));
    ASSERT_NE(engine->context()->manifests(), nullptr);
    EXPECT_TRUE(engine->context()->manifests()->manifest().contains(QStringLiteral("operationInfo")));

    // Keyed by id, so the checks do not depend on the order in which findChildren returns the
    // nodes.
    QMap<QString, KWorkflowNode*> nodes;
    for (KWorkflowNode* node : engine->findChildren<KWorkflowNode*>())
        nodes.insert(node->id(), node);
    ASSERT_EQ(nodes.keys(), (QStringList{"end", "login", "show"}));
    // qobject_cast gives null for a task of another class, so the two asserts below also prove
    // that each type got its own task class.
    auto* login = qobject_cast<LoginVerifier*>(nodes.value("login")->task());
    auto* show = qobject_cast<CommonOperationTask*>(nodes.value("show")->task());
    ASSERT_NE(login, nullptr);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(login->parent(), &m_parent) << "tasks belong to the build's parent";
    EXPECT_EQ(login->context().lock(), engine->context());
    EXPECT_EQ(show->context().lock(), engine->context());
    EXPECT_EQ(nodes.value("end")->task(), nullptr);

    // In ascending node-id order; the end node has no task item.
    const QStringList lines = capturedLogTexts().filter(QStringLiteral("add node to workflow success"));
    EXPECT_EQ(lines, (QStringList{"[KWorkflowEngine::addNode] add node to workflow success, id = end",
                                  "[KWorkflowEngine::addNode] add node to workflow success, id = login",
                                  "[KWorkflowEngine::addNode] add node to workflow success, id = show"}));
    // The build looks up a task for the end node as for the others. These two warnings therefore
    // belong to a normal build, and a node left without a task does not stop it.
    EXPECT_TRUE(
        logHasLine("[KUniversalFactory<class IWorkflowNodeTask>::createInstance] can not find factory "
                   "item using end",
                   "warning", "fendral"));
    EXPECT_TRUE(
        logHasLine("[KWorkflowTemplate::buildWorkflow] create node task failed, nodeid=end, nodetype=end",
                   "warning", "fendral"));

    // The context lives with the engine only.
    delete engine;
    // login can still be used here because its parent is m_parent and not the engine. It holds the
    // context weakly, so the context ends with the engine and a task has to lock it before use.
    EXPECT_TRUE(login->context().expired());
}

TEST_F(BuildWorkflow, InvalidTemplateBuildsNothing)
{
    KWorkflowTemplate workflow(nullptr);
    // The root node is there but no end node, so parse returns false, and buildWorkflow then
    // refuses with null instead of handing out an engine that could not finish.
    EXPECT_FALSE(workflow.parse(QJsonDocument::fromJson(R"({"id": "t", "rootnode": "a",
        "nodes": [{"id": "a", "type": "operation"}]})")
                                    .object()));
    EXPECT_EQ(workflow.buildWorkflow(qlx::priv::WorkflowParam(), &m_parent), nullptr);
}

TEST_F(BuildWorkflow, UnknownNodeTypeFailsTheStart)
{
    KWorkflowTemplate* workflow = m_mgr->getWorkflowTemplate(QStringLiteral("typo"));
    ASSERT_NE(workflow, nullptr);
    // Building succeeds although node a got no task; the missing task is reported by start, both
    // in the engine's error members and as an error line in the log.
    KWorkflowEngine* engine = workflow->buildWorkflow(qlx::priv::WorkflowParam(), &m_parent);
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->start());
    EXPECT_EQ(engine->errorCode, -893);
    EXPECT_EQ(engine->errorMessage, QStringLiteral("node has no task, node id[a] node type[operaton]"));
    EXPECT_TRUE(logHasLine("[KWorkflowEngine::start] node has no task, node id[a] node type[operaton]",
                           "error", "fendral"));
}

} // namespace
