#pragma once

#include "ambrel/bindobjectcallback.h"
#include "workflow/config/priverrorinterface.h"
#include "workflow/engine/nodetaskresult.h"
#include "workflow/engine/routerule.h"
#include "workflow/engine/workflownodedefinition.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class IWorkflowNodeTask;

// One node of a running workflow: runs its task and, once the task reports,
// works out the next node and answers the engine.
class KWorkflowNode : public QObject, public wf::PrivErrorInterface
{
    Q_OBJECT

public:
    using Callback = corvalt::BindObjectCallback<KWorkflowNode*>;

    KWorkflowNode(const wf::WorkflowNodeDefinition& definition, QObject* parent);
    ~KWorkflowNode() override;

    // The task's reports come to onComplete.
    void setTask(IWorkflowNodeTask* task);
    IWorkflowNodeTask* task() const;

    // An end node answers through `callback` at once; any other runs its task,
    // whose report is answered through it. False when the node cannot run.
    bool execute(const Callback& callback);

    QString id() const;
    int type() const;
    QString typeName() const;
    QList<wf::RouteRule> routeRules() const;
    // Empty until a result has been routed (or when no rule matched).
    QString nextNodeId() const;
    wf::NodeTaskResult lastResult() const;

public Q_SLOTS:
    void onComplete(const wf::NodeTaskResult& result);

private:
    class Data;
    std::unique_ptr<Data> d;
};
