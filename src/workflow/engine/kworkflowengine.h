#pragma once

#include "ambrel/workflowresult.h"
#include "core/answeronce.h"
#include "workflow/config/priverrorinterface.h"
#include "workflow/engine/kexecutorcontext.h"

#include <QObject>
#include <QString>

#include <memory>

class KWorkflowNode;

// Runs one workflow once: from the root node, each node's task, then the node
// its route rules name, until an end node is reached or a step cannot go on.
// `finished` is emitted exactly once on each of those paths, never inside
// start() (a task that never reports leaves the run waiting). A node is run at
// most once per run: a route back to one ends the run with an error. GUI
// thread only.
class KWorkflowEngine : public QObject, public wf::PrivErrorInterface
{
    Q_OBJECT

public:
    KWorkflowEngine(std::shared_ptr<wf::KWorkflowContext> context, QObject* parent);
    ~KWorkflowEngine() override;

    // The engine keeps a guarded pointer; the node's parent should be the engine.
    void addNode(const QString& id, KWorkflowNode* node);
    void setRootNodeId(const QString& id);
    QString rootNodeId() const;

    // Runs the root node. False, with the error set, when the run cannot start
    // (then nothing follows); otherwise the result follows through `finished`,
    // on a later turn when the run ends inside this call.
    bool start();

    std::shared_ptr<wf::KWorkflowContext> context() const;

Q_SIGNALS:
    void finished(const qlx::priv::WorkflowResult& result, QPrivateSignal);

public Q_SLOTS:
    void onExecuteResponese(KWorkflowNode* node);

private:
    bool executeNode(const QString& id);
    // The one way out: a second result is refused and logged.
    void finish(const qlx::priv::WorkflowResult& result);

    class Data;
    std::unique_ptr<Data> d;
    AnswerOnce<const qlx::priv::WorkflowResult&> m_answer;
};
