/*
 * Emits the two factory instantiations that the header declares extern.
 */
#include "workflow/executors/kuniversalfactory.h"

template class KUniversalFactory<IAsyncExecutor>;
template class KUniversalFactory<IWorkflowNodeTask>;
