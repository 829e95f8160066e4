#pragma once

#include "ambrel/workflowparam.h"
#include "workflow/sessions/kasyncinvocationcontroller.h"

// The controller of host functions' workflow requests: each accepted request
// runs in a workflow executor.
class KWorkflowController : public KAsyncInvocationController<qlx::priv::WorkflowParam>
{
public:
    // Runs the workflow registration (once per process).
    KWorkflowController();
    ~KWorkflowController() override;

    IAsyncExecutor* createExecutor(QObject* parent) override;
};
