#pragma once

#include "ambrel/workflowresult.h"
#include "workflow/tasks/iworkflownodetask.h"

// Base of the workflow's node tasks: reports a success or a failure once,
// routed on as the variable "result" with the value "success" or "fail".
class WorkflowTaskBase : public IWorkflowNodeTask
{
    Q_OBJECT

public:
    using IWorkflowNodeTask::IWorkflowNodeTask;
    ~WorkflowTaskBase() override;

protected:
    // Every report after the first is dropped.
    void report(bool success, const qlx::priv::WorkflowResult& result);
};
