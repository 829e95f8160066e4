#pragma once

#include "core/ambreltestexport.h"
#include "workflow/workflowtaskbase.h"

// Node task "operation": shows the operation panel of the request's channel
// code through the module's panel manager; a positive answer of the panel is
// a success. The panel's result code travels in the report's `result`.
class AMBREL_TEST_EXPORT CommonOperationTask : public WorkflowTaskBase
{
    Q_OBJECT

public:
    explicit CommonOperationTask(QObject* parent = nullptr);
    ~CommonOperationTask() override;

    // False, with -997, once the run's context is gone.
    bool run() override;
};
