/*
 * Creates workflow executors through the executor factory; registration runs in the constructor
 * because the factory returns null for an unregistered id.
 */
#include "workflow/kworkflowcontroller.h"

#include "workflow/kuniversalfactory.h"
#include "workflow/kworkflowexecutor.h"
#include "workflow/workflowregistration.h"

KWorkflowController::KWorkflowController()
{
    wf::registerWorkflow();
}

KWorkflowController::~KWorkflowController() = default;

IAsyncExecutor* KWorkflowController::createExecutor(QObject* parent)
{
    return KUniversalFactory<IAsyncExecutor>::createInstance(KWorkflowExecutor::factoryId(), parent);
}
