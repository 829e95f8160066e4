/*
 * Keeps the run's context as a weak pointer, so a task must lock it and check it before use.
 */
#include "workflow/iworkflownodetask.h"

IWorkflowNodeTask::IWorkflowNodeTask(QObject* parent)
    : QObject(parent)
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
