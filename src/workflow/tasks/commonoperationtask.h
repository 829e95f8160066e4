#pragma once

#include "workflow/tasks/workflowtaskbase.h"

// Node task "operation": shows the operation panel of the request's channel
// code through the module's panel manager; a positive answer of the panel is
// a success, anything else a failure. The report's `result` is always -1:
// templates route on "success" or "fail".
class CommonOperationTask : public WorkflowTaskBase
{
    Q_OBJECT

public:
    explicit CommonOperationTask(QObject* parent = nullptr);
    ~CommonOperationTask() override;

    // False, with -997, once the run's context is gone.
    bool run() override;
};
