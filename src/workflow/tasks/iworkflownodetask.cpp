#include "workflow/tasks/iworkflownodetask.h"

IWorkflowNodeTask::IWorkflowNodeTask(QObject* parent)
    : QObject(parent)
    , m_answer(
          "IWorkflowNodeTask::finish",
          [this](const wf::NodeTaskResult& result) { Q_EMIT complete(result, {}); }, this)
{}

IWorkflowNodeTask::~IWorkflowNodeTask() = default;

void IWorkflowNodeTask::setContext(std::weak_ptr<wf::KWorkflowContext> context)
{
    m_context = std::move(context);
}

std::weak_ptr<wf::KWorkflowContext> IWorkflowNodeTask::context() const
{
    return m_context;
}

bool IWorkflowNodeTask::hasReported() const
{
    return !m_answer.isOpen();
}

bool IWorkflowNodeTask::finish(const wf::NodeTaskResult& result)
{
    return m_answer.finish(result);
}
