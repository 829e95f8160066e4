#include "workflow/workflowregistration.h"

#include "ambrel/workflowparam.h"
#include "ambrel/workflowresult.h"
#include "workflow/commonoperationtask.h"
#include "workflow/kuniversalfactory.h"
#include "workflow/kuniversalfactoryitemimpl.h"
#include "workflow/kworkflowexecutor.h"
#include "workflow/loginverifier.h"
#include "workflow/nodetaskresult.h"
#include "workflow/workflownodetype.h"

#include <memory>

namespace wf {

namespace {

template <typename Task> void registerTask(int type)
{
    KUniversalFactory<IWorkflowNodeTask>::adoptFactoryItem(
        std::make_unique<KUniversalFactoryItemImpl<IWorkflowNodeTask, Task>>(nodeTypeName(type)));
}

} // namespace

void registerWorkflow()
{
    static const bool done = [] {
        qRegisterMetaType<qlx::priv::WorkflowParam>();
        qRegisterMetaType<qlx::priv::WorkflowResult>();
        qRegisterMetaType<wf::NodeTaskResult>();
        KUniversalFactory<IAsyncExecutor>::adoptFactoryItem(
            std::make_unique<KUniversalFactoryItemImpl<IAsyncExecutor, KWorkflowExecutor>>(
                KWorkflowExecutor::factoryId()));
        registerTask<LoginVerifier>(NodeTypeLoginVerify);
        registerTask<CommonOperationTask>(NodeTypeOperation);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace wf
