/*
 * Drives the workflow engine and its router with scripted tasks, so that routing, errors and
 * timing can be checked without a real login or panel. An engine test lists its nodes as NodeSpec
 * entries; build makes the engine, nodes and fake tasks from them and records what the finished
 * signal delivers. A task reports through finish, the engine routes on that answer, and the run
 * ends at an end node or at the first error. An error at the root comes back from start, a later
 * one through finished. Tests that build several engines share m_results and clear it first.
 */
#include "workflow/engine/kworkflowengine.h"
#include "workflow/engine/kworkflownode.h"
#include "workflow/engine/router.h"
#include "workflow/tasks/iworkflownodetask.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include <QTimer>

#include <algorithm>
#include <memory>

using namespace testsupport;
using qlx::priv::WorkflowResult;

namespace {

// What a fake task does when it is run.
enum class Play
{
    ReportInside, // reports inside run
    ReportLater,  // reports on a later turn
    RunFalse,     // run false with its error
    Never,        // run true, never reports
};

class FakeTask : public IWorkflowNodeTask
{
public:
    FakeTask(Play play, QString value, QObject* parent)
        : IWorkflowNodeTask(parent)
        , m_play(play)
        , m_value(std::move(value))
    {}

    bool run() override
    {
        // Counted before the switch, so a run that returns false counts too.
        ++runs;
        switch (m_play) {
        case Play::ReportInside:
            // The answer arrives before run has returned true, so the engine has to accept a
            // report from a task whose start it has not yet seen succeed.
            finish(result());
            return true;
        case Play::ReportLater:
            // The task is the timer's context object, so a task destroyed before the next turn
            // takes its pending report with it.
            QTimer::singleShot(0, this, [this] { finish(result()); });
            return true;
        case Play::RunFalse:
            // Set before returning false, because the tests expect this code and text unchanged:
            // on the engine's own members when the root fails, in the finished result when a later
            // step does.
            errorCode = -42;
            errorMessage = QStringLiteral("task could not start");
            return false;
        case Play::Never:
            return true;
        }
        return false;
    }

    // Builds an answer whose origin can be read back: build sets the object name to the node id,
    // so node show yields data with from = show and the text "message of show". The 5 and the 7
    // differ from the -1 and 0 of a run in which no task answered.
    wf::NodeTaskResult result() const
    {
        wf::NodeTaskResult r;
        r.key = QStringLiteral("result");
        r.value = m_value;
        r.result = resultCode;
        r.data = QJsonObject{{QStringLiteral("from"), objectName()}};
        r.errorCode = 7;
        r.message = QStringLiteral("message of ") + objectName();
        return r;
    }

    // Reports now, as a step answering late would.
    bool reportNow() { return finish(result()); }

    int runs = 0;
    int resultCode = 5;

private:
    Play m_play;
    QString m_value;
};

// One node of a test workflow, with its members ordered for brace lists. The defaults describe a
// task that reports success inside run. Setting withTask to false leaves the node bare, which is
// how these tests imitate a type without a registered task.
struct NodeSpec
{
    QString id;
    QString type;
    QList<wf::RouteRule> rules;
    Play play = Play::ReportInside;
    QString value = QStringLiteral("success");
    bool withTask = true;
};

wf::RouteRule rule(const char* condition, const char* target)
{
    return wf::RouteRule{QString::fromLatin1(condition), QString::fromLatin1(target)};
}

class WorkflowEngine : public AmbrelTest
{
protected:
    // Leaves start to the caller. Nodes become children of the engine, whereas tasks belong to
    // m_owner and stay reachable through m_tasks. Building again with an id already used points
    // m_tasks at the new task.
    KWorkflowEngine* build(const QString& root, const QList<NodeSpec>& specs)
    {
        auto* engine = new KWorkflowEngine(
            std::make_shared<wf::KWorkflowContext>(qlx::priv::WorkflowParam(), nullptr), &m_owner);
        engine->setRootNodeId(root);
        for (const NodeSpec& spec : specs) {
            auto* node =
                new KWorkflowNode(wf::WorkflowNodeDefinition{spec.id, spec.type, spec.rules}, engine);
            if (spec.withTask && spec.type != QLatin1String("end")) {
                auto* task = new FakeTask(spec.play, spec.value, &m_owner);
                task->setObjectName(spec.id);
                task->setContext(engine->context());
                node->setTask(task);
                m_tasks.insert(spec.id, task);
            }
            engine->addNode(spec.id, node);
        }
        QObject::connect(engine, &KWorkflowEngine::finished, &m_owner,
                         [this](const WorkflowResult& result) { m_results.append(result); });
        return engine;
    }

    // Declared first and therefore destroyed last: the map and the results are gone before the
    // engines and tasks are deleted. m_tasks owns nothing.
    QObject m_owner;
    QMap<QString, FakeTask*> m_tasks;
    QList<WorkflowResult> m_results;
};

wf::NodeTaskResult routed(const char* value)
{
    wf::NodeTaskResult r;
    r.key = QStringLiteral("result");
    r.value = QString::fromLatin1(value);
    return r;
}

TEST_F(WorkflowEngine, RouterTakesTheFirstMatchElseTheLastDefault)
{
    struct Case
    {
        const char* name;
        QList<wf::RouteRule> rules;
        const char* value;
        const char* target;
    };
    // A match wins over a default wherever it stands: for the value fail, default to B followed by
    // ==fail to A gives A. Without a match the last default counts, so B then C gives C. Blanks
    // and tabs inside a comparison are ignored, yet " default" with its leading blank is not taken
    // as a default, and the target stays empty.
    const Case cases[] = {
        {"match first", {rule("${result}==success", "A"), rule("default", "B")}, "success", "A"},
        {"default for another value", {rule("${result}==success", "A"), rule("default", "B")}, "fail", "B"},
        {"blanks inside the condition",
         {rule(" ${ result } ==\tsuccess ", "A"), rule("default", "B")},
         "success",
         "A"},
        {"first of two matches", {rule("${result}==fail", "A"), rule("${result}==fail", "C")}, "fail", "A"},
        {"match after a default", {rule("default", "B"), rule("${result}==fail", "A")}, "fail", "A"},
        {"two defaults: the last", {rule("default", "B"), rule("default", "C")}, "fail", "C"},
        {"a default with blanks is none", {rule(" default", "B")}, "fail", ""},
        {"no match, no default", {rule("${result}==success", "A")}, "fail", ""},
        {"no rules", {}, "success", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Router::determineNext(c.rules, routed(c.value)), QString::fromLatin1(c.target));
    }
}

TEST_F(WorkflowEngine, RouterWithoutTargetWarnsWithTheVariables)
{
    EXPECT_TRUE(Router::determineNext({rule("${result}==success", "A")}, routed("fail")).isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[Router::determineNext] determine target node failed, "
                                          "variables:{result,fail}"),
                           QStringLiteral("warning"), QStringLiteral("fendral")));
}

TEST_F(WorkflowEngine, LastTaskBeforeTheEndGivesTheResult)
{
    for (Play play : {Play::ReportInside, Play::ReportLater}) {
        m_results.clear();
        // login answers success and takes its first rule to show; show answers fail and follows
        // its default to end. The delivered result must therefore be that of show, not of login.
        KWorkflowEngine* engine = build(
            QStringLiteral("login"),
            {{"login", "loginverify", {rule("${result}==success", "show"), rule("default", "end")}, play},
             {"show", "operation", {rule("default", "end")}, play, QStringLiteral("fail")},
             {"end", "end", {}}});
        ASSERT_TRUE(engine->start());
        EXPECT_TRUE(m_results.isEmpty()) << "never inside start, even when every step reports at once";
        ASSERT_TRUE(waitUntil([&] { return !m_results.isEmpty(); }));
        // The wait stops at the first result; draining gives a second one the chance to appear
        // before the count.
        drainPostedEvents();
        ASSERT_EQ(m_results.size(), 1);
        EXPECT_EQ(m_results[0].result, 5);
        EXPECT_EQ(m_results[0].data, (QJsonObject{{"from", "show"}}));
        EXPECT_EQ(m_results[0].errorCode, 7);
        EXPECT_EQ(m_results[0].message, QStringLiteral("message of show"));
    }
}

TEST_F(WorkflowEngine, EndRootFinishesOnTheTurnAfterStartWithTheCompletedMessage)
{
    KWorkflowEngine* engine = build(QStringLiteral("e1"), {{"e1", "end", {}}, {"e2", "end", {}}});
    EXPECT_TRUE(engine->start());
    EXPECT_TRUE(m_results.isEmpty());
    drainPostedEvents();
    ASSERT_EQ(m_results.size(), 1);
    // No task has answered, so the result keeps -1, 0 and empty data, and the message alone tells
    // that the run completed.
    EXPECT_EQ(m_results[0].result, -1);
    EXPECT_EQ(m_results[0].errorCode, 0);
    EXPECT_TRUE(m_results[0].data.isEmpty());
    EXPECT_EQ(m_results[0].message,
              QStringLiteral("lead to end node, workflow has been completed successfully."));
}

TEST_F(WorkflowEngine, RootThatCannotRunFailsTheStart)
{
    struct Case
    {
        const char* name;
        QString root;
        QList<NodeSpec> nodes;
        int code;
        QString message;
    };
    // The error stays on the engine's errorCode and errorMessage, and finished is not emitted. The
    // -42 is the fake task's own code, passed through; the other three come from the engine.
    const QList<Case> cases = {
        {"empty root", QString(), {{"a", "end", {}}}, -897, QStringLiteral("root node id is empty")},
        {"unknown type",
         QStringLiteral("a"),
         {{"a", "operaton", {}, Play::ReportInside, "success", false}},
         -893,
         QStringLiteral("node has no task, node id[a] node type[operaton]")},
        {"task run false",
         QStringLiteral("a"),
         {{"a", "operation", {}, Play::RunFalse}},
         -42,
         QStringLiteral("task could not start")},
        {"root missing",
         QStringLiteral("x"),
         {{"a", "end", {}}},
         -896,
         QStringLiteral("workflow node [x] not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_results.clear();
        KWorkflowEngine* engine = build(c.root, c.nodes);
        EXPECT_FALSE(engine->start());
        EXPECT_EQ(engine->errorCode, c.code);
        EXPECT_EQ(engine->errorMessage, c.message);
        drainPostedEvents();
        EXPECT_TRUE(m_results.isEmpty()) << "a start that failed answers nothing later";
    }
}

TEST_F(WorkflowEngine, LaterStepThatCannotGoOnEndsTheRunWithItsError)
{
    struct Case
    {
        const char* name;
        QList<NodeSpec> nodes;
        int code;
        QString message;
    };
    // Node a runs in all these cases, so start succeeds and the error belongs to the step after
    // it. In "no target" a answers success while its one rule asks for fail, and the empty target
    // gives -894. In "A to B to A" b reports on a later turn, so the engine must remember the
    // nodes already run across turns.
    const QList<Case> cases = {
        {"missing target",
         {{"a", "loginverify", {rule("default", "nowhere")}}, {"end", "end", {}}},
         -896,
         QStringLiteral("workflow node [nowhere] not found")},
        {"no target",
         {{"a", "loginverify", {rule("${result}==fail", "end")}}, {"end", "end", {}}},
         -894,
         QStringLiteral("can not execute node task with empty node id")},
        {"next task run false",
         {{"a", "loginverify", {rule("default", "b")}},
          {"b", "operation", {}, Play::RunFalse},
          {"end", "end", {}}},
         -42,
         QStringLiteral("task could not start")},
        {"next of unknown type",
         {{"a", "loginverify", {rule("default", "b")}},
          {"b", "operaton", {}, Play::ReportInside, "success", false},
          {"end", "end", {}}},
         -893,
         QStringLiteral("node has no task, node id[b] node type[operaton]")},
        {"A to A",
         {{"a", "loginverify", {rule("default", "a")}}, {"end", "end", {}}},
         -899,
         QStringLiteral("route loops back to node [a]")},
        {"A to B to A",
         {{"a", "loginverify", {rule("default", "b")}},
          {"b", "operation", {rule("default", "a")}, Play::ReportLater},
          {"end", "end", {}}},
         -899,
         QStringLiteral("route loops back to node [a]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_results.clear();
        KWorkflowEngine* engine = build(QStringLiteral("a"), c.nodes);
        EXPECT_TRUE(engine->start());
        ASSERT_TRUE(waitUntil([&] { return !m_results.isEmpty(); }));
        drainPostedEvents();
        ASSERT_EQ(m_results.size(), 1);
        // The error replaces the last task's answer: a reported 5 with data, but the run delivers
        // -1 and an empty object.
        EXPECT_EQ(m_results[0].result, -1);
        EXPECT_TRUE(m_results[0].data.isEmpty());
        EXPECT_EQ(m_results[0].errorCode, c.code);
        EXPECT_EQ(m_results[0].message, c.message);
        // Still one run when the route leads back to a, because the loop is refused before the
        // node is run again.
        EXPECT_EQ(m_tasks.value(QStringLiteral("a"))->runs, 1);
        m_tasks.clear();
    }
}

TEST_F(WorkflowEngine, StartsOnceAndFinishesOnce)
{
    KWorkflowEngine* engine =
        build(QStringLiteral("a"),
              {{"a", "loginverify", {rule("default", "end")}, Play::Never}, {"end", "end", {}}});
    ASSERT_TRUE(engine->start());
    EXPECT_FALSE(engine->start());
    EXPECT_EQ(m_tasks.value(QStringLiteral("a"))->runs, 1);
    FakeTask* task = m_tasks.value(QStringLiteral("a"));
    // The default rule leads to the end node and finished is emitted within this call, which is
    // why the count below needs no wait.
    EXPECT_TRUE(task->reportNow());
    EXPECT_EQ(m_results.size(), 1) << "a step answering late goes on inside its report";
    EXPECT_FALSE(task->reportNow());
    EXPECT_TRUE(logHasLine(QStringLiteral("[IWorkflowNodeTask::finish] second answer dropped"),
                           QStringLiteral("warning"), QStringLiteral("ambrel")));
    // A node answering after the run ended starts nothing more.
    clearCapturedLog();
    const QList<KWorkflowNode*> nodes = engine->findChildren<KWorkflowNode*>();
    const auto first =
        std::find_if(nodes.begin(), nodes.end(), [](KWorkflowNode* node) { return node->id() == "a"; });
    ASSERT_NE(first, nodes.end());
    // Calling the engine directly bypasses the one-answer guard in the task's finish, so the
    // engine has to recognise by itself that its run is over.
    engine->onExecuteResponese(*first);
    drainPostedEvents();
    EXPECT_EQ(m_results.size(), 1);
    EXPECT_FALSE(logContains(QStringLiteral("route loops back")));
}

TEST_F(WorkflowEngine, NullNodeAnswerEndsTheRun)
{
    KWorkflowEngine* engine = build(QStringLiteral("a"), {{"a", "end", {}}});
    // The engine was not started, and the result is there before any event is processed.
    engine->onExecuteResponese(nullptr);
    ASSERT_EQ(m_results.size(), 1);
    EXPECT_EQ(m_results[0].errorCode, -895);
    EXPECT_EQ(m_results[0].message, QStringLiteral("node is null when response"));
}

} // namespace
