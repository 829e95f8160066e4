/*
 * Feeds JSON objects to the workflow template and checks what it keeps, what it skips and when it
 * calls itself valid. parse reads the id, the root node id and the nodes with their rules, and
 * returns the validity; a failed check leaves one warning in the captured log. The tests compare
 * that log exactly, so an additional line fails them as well.
 */
#include "workflow/engine/kworkflowtemplate.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include <QJsonDocument>

using namespace testsupport;

namespace {

// Malformed text gives an empty object and no error, so a typing mistake in a literal shows up as
// a template without id, root or nodes.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const QString kValidity = QStringLiteral("[KWorkflowTemplate::Data::isValid] ");

class WorkflowTemplate : public AmbrelTest
{
};

TEST_F(WorkflowTemplate, ReadsNodesAndRulesInFileOrder)
{
    KWorkflowTemplate workflow(nullptr);
    // Entries that are not objects, and empty objects, are left out without a warning: two of
    // login's four rules remain, and three of the five nodes. Rules keep their file order because
    // the router depends on it, whereas nodes are keyed by id and so come out as end, login, show.
    ASSERT_TRUE(workflow.parse(json(R"({
        "id": "t", "description": "login then show", "rootnode": "login",
        "nodes": [
            {"id": "login", "type": "loginverify", "routerules": [
                {"condition": "${result}==success", "target": "show"}, 42, {},
                {"condition": "default", "target": "end"}]},
            "skipped", {},
            {"id": "show", "type": "operation", "routerules": [{"target": "end"}]},
            {"id": "end", "type": "end"}
        ]})")));
    EXPECT_EQ(workflow.id(), QStringLiteral("t"));
    EXPECT_EQ(workflow.description(), QStringLiteral("login then show"));
    EXPECT_EQ(workflow.rootNodeId(), QStringLiteral("login"));
    const auto nodes = workflow.nodes();
    ASSERT_EQ(nodes.keys(),
              (QStringList{QStringLiteral("end"), QStringLiteral("login"), QStringLiteral("show")}));
    const wf::WorkflowNodeDefinition login = nodes.value(QStringLiteral("login"));
    EXPECT_EQ(login.type, QStringLiteral("loginverify"));
    ASSERT_EQ(login.routeRules.size(), 2);
    EXPECT_EQ(login.routeRules[0].condition, QStringLiteral("${result}==success"));
    EXPECT_EQ(login.routeRules[0].target, QStringLiteral("show"));
    EXPECT_EQ(login.routeRules[1].condition, QStringLiteral("default"));
    EXPECT_EQ(login.routeRules[1].target, QStringLiteral("end"));
    const wf::WorkflowNodeDefinition show = nodes.value(QStringLiteral("show"));
    // A rule with just a target is kept, unlike the empty object among login's rules.
    ASSERT_EQ(show.routeRules.size(), 1);
    EXPECT_TRUE(show.routeRules[0].condition.isEmpty()) << "a missing member reads as empty";
    EXPECT_TRUE(nodes.value(QStringLiteral("end")).routeRules.isEmpty());
    EXPECT_TRUE(capturedLog().isEmpty());
}

TEST_F(WorkflowTemplate, LaterNodeWithTheSameIdReplacesTheEarlier)
{
    KWorkflowTemplate workflow(nullptr);
    // Node b is an end node apart from the root, so the template stays valid once the second a has
    // replaced the first.
    EXPECT_TRUE(workflow.parse(json(R"({"id": "t", "rootnode": "a", "nodes": [
        {"id": "a", "type": "end"}, {"id": "b", "type": "end"},
        {"id": "a", "type": "operation", "routerules": [{"condition": "default", "target": "b"}]}]})")));
    const wf::WorkflowNodeDefinition a = workflow.nodes().value(QStringLiteral("a"));
    EXPECT_EQ(a.type, QStringLiteral("operation"));
    ASSERT_EQ(a.routeRules.size(), 1);
}

TEST_F(WorkflowTemplate, Validity)
{
    struct Case
    {
        const char* name;
        const char* object;
        QString warning; // empty: valid
    };
    // The checks run in order and stop at the first failure: id, root node id, then the nodes. "no
    // root node id" has no root node either, yet gives a single warning. The root does not count
    // as the required end node, so a lone end root is invalid while e1 with e2 is fine. The blanks
    // in the messages matter: with just the end missing, two of them stand before "has".
    const Case cases[] = {
        {"root and another end", R"({"id": "t", "rootnode": "a", "nodes": [
            {"id": "a", "type": "operation"}, {"id": "z", "type": "end"}]})",
         QString()},
        {"two end nodes, one of them the root", R"({"id": "t2", "rootnode": "e1", "nodes": [
            {"id": "e1", "type": "end"}, {"id": "e2", "type": "end"}]})",
         QString()},
        {"no id", R"({"id": "", "rootnode": "x", "nodes": [{"id": "x"}, {"id": "e", "type": "end"}]})",
         QStringLiteral("template id is empty")},
        {"id of another type",
         R"({"id": 7, "rootnode": "x", "nodes": [{"id": "x"}, {"id": "e", "type": "end"}]})",
         QStringLiteral("template id is empty")},
        {"no root node id", R"({"id": "t", "rootnode": "", "nodes": [{"id": "e", "type": "end"}]})",
         QStringLiteral("rootNode id is empty")},
        {"neither root nor end",
         R"({"id": "t", "rootnode": "a", "nodes": [{"id": "b", "type": "operation"}]})",
         QStringLiteral("Incompletely template, has no root node has no end node.")},
        {"root is the only end", R"({"id": "t", "rootnode": "e", "nodes": [{"id": "e", "type": "end"}]})",
         QStringLiteral("Incompletely template,  has no end node.")},
        {"end but no root", R"({"id": "t", "rootnode": "a", "nodes": [{"id": "e", "type": "end"}]})",
         QStringLiteral("Incompletely template, has no root node .")},
        {"end type spelt otherwise", R"({"id": "t", "rootnode": "a", "nodes": [
            {"id": "a", "type": "operation"}, {"id": "e", "type": "End"}]})",
         QStringLiteral("Incompletely template,  has no end node.")},
        {"no nodes", R"({"id": "t", "rootnode": "a"})",
         QStringLiteral("Incompletely template, has no root node has no end node.")},
    };
    for (const Case& c : cases) {
        clearCapturedLog();
        // A fresh template for each row, since a template keeps the outcome of its first check.
        KWorkflowTemplate workflow(nullptr);
        EXPECT_EQ(workflow.parse(json(c.object)), c.warning.isEmpty()) << c.name;
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(capturedLog().isEmpty()) << c.name;
        } else {
            EXPECT_EQ(capturedLogTexts(), QStringList{kValidity + c.warning}) << c.name;
        }
    }
}

TEST_F(WorkflowTemplate, ValidityIsCheckedOnce)
{
    KWorkflowTemplate workflow(nullptr);
    EXPECT_FALSE(workflow.parse(json(R"({"id": "t", "rootnode": "a"})")));
    EXPECT_FALSE(workflow.isValid());
    EXPECT_FALSE(workflow.isValid());
    // parse has already made the check and logged it; both isValid calls answer from the stored
    // outcome, so the count stays at one.
    EXPECT_EQ(capturedLog().size(), 1);
}

} // namespace
