#include "workflow/engine/kworkflownode.h"

#include "workflow/engine/router.h"
#include "workflow/engine/workflownodetype.h"
#include "workflow/tasks/iworkflownodetask.h"

#include <QPointer>

namespace {

constexpr int kNoTaskError = -893;

} // namespace

class KWorkflowNode::Data
{
public:
    QString nextNodeId;
    int type = wf::NodeTypeUnknown;
    QString id;
    QString typeName;
    QList<wf::RouteRule> routeRules;
    wf::NodeTaskResult lastResult;
    QPointer<IWorkflowNodeTask> task;
    std::shared_ptr<Callback> callback;
};

KWorkflowNode::KWorkflowNode(const wf::WorkflowNodeDefinition& definition, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Data>())
{
    d->id = definition.id;
    d->typeName = definition.type;
    d->type = wf::nodeTypeOf(definition.type);
    d->routeRules = definition.routeRules;
}

KWorkflowNode::~KWorkflowNode() = default;

void KWorkflowNode::setTask(IWorkflowNodeTask* task)
{
    if (d->task)
        disconnect(d->task.data(), &IWorkflowNodeTask::complete, this, &KWorkflowNode::onComplete);
    d->task = task;
    if (task)
        connect(task, &IWorkflowNodeTask::complete, this, &KWorkflowNode::onComplete, Qt::UniqueConnection);
}

IWorkflowNodeTask* KWorkflowNode::task() const
{
    return d->task.data();
}

bool KWorkflowNode::execute(const Callback& callback)
{
    if (d->type == wf::NodeTypeEnd) {
        callback(this);
        return true;
    }
    if (!d->task) {
        errorCode = kNoTaskError;
        errorMessage = QStringLiteral("node has no task, node id[%1] node type[%2]").arg(d->id, d->typeName);
        return false;
    }
    // Kept before the run: a task may report inside it.
    d->callback = std::make_shared<Callback>(callback);
    if (!d->task->run()) {
        errorCode = d->task->errorCode;
        errorMessage = d->task->errorMessage;
        return false;
    }
    return true;
}

QString KWorkflowNode::id() const
{
    return d->id;
}

int KWorkflowNode::type() const
{
    return d->type;
}

QString KWorkflowNode::typeName() const
{
    return d->typeName;
}

QList<wf::RouteRule> KWorkflowNode::routeRules() const
{
    return d->routeRules;
}

QString KWorkflowNode::nextNodeId() const
{
    return d->nextNodeId;
}

wf::NodeTaskResult KWorkflowNode::lastResult() const
{
    return d->lastResult;
}

void KWorkflowNode::onComplete(const wf::NodeTaskResult& result)
{
    d->lastResult = result;
    d->nextNodeId = Router::determineNext(d->routeRules, result);
    // The engine may go on to other nodes and finish inside this call.
    if (const std::shared_ptr<Callback> callback = d->callback)
        (*callback)(this);
}
