#include "workflow/sessions/kworkflowcontroller.h"

#include "workflow/executors/kuniversalfactory.h"
#include "workflow/executors/kworkflowexecutor.h"
#include "workflow/executors/workflowregistration.h"

KWorkflowController::KWorkflowController()
{
    wf::registerWorkflow();
}

KWorkflowController::~KWorkflowController() = default;

IAsyncExecutor* KWorkflowController::createExecutor(QObject* parent)
{
    return KUniversalFactory<IAsyncExecutor>::createInstance(KWorkflowExecutor::factoryId(), parent);
}
