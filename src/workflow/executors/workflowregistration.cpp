/*
 * Registers the workflow value types with Qt and fills both factories with items that their
 * registries then own. All of it happens in the initialiser of a local static, which the language
 * runs once even if several callers arrive together.
 */
#include "workflow/executors/workflowregistration.h"

#include "ambrel/workflowparam.h"
#include "ambrel/workflowresult.h"
#include "workflow/engine/nodetaskresult.h"
#include "workflow/engine/workflownodetype.h"
#include "workflow/executors/kuniversalfactory.h"
#include "workflow/executors/kuniversalfactoryitemimpl.h"
#include "workflow/executors/kworkflowexecutor.h"
#include "workflow/tasks/commonoperationtask.h"
#include "workflow/tasks/loginverifier.h"

#include <memory>

namespace wf {

namespace {

template <typename Task> void registerTask(int type)
{
    // The node type's name becomes the lookup id, so two types with one name would leave only the
    // first registered.
    KUniversalFactory<IWorkflowNodeTask>::adoptFactoryItem(
        std::make_unique<KUniversalFactoryItemImpl<IWorkflowNodeTask, Task>>(nodeTypeName(type)));
}

} // namespace

void registerWorkflow()
{
    static const bool done = [] {
        // Qt needs these types registered to carry them as arguments of queued signals.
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
