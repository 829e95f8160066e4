#include "workflow/tasks/workflowtaskbase.h"

namespace {

const char kResultKey[] = "result";
const char kSuccessValue[] = "success";
const char kFailValue[] = "fail";

} // namespace

WorkflowTaskBase::~WorkflowTaskBase() = default;

void WorkflowTaskBase::report(bool success, const qlx::priv::WorkflowResult& result)
{
    wf::NodeTaskResult taskResult;
    taskResult.key = QString::fromLatin1(kResultKey);
    taskResult.value = QString::fromLatin1(success ? kSuccessValue : kFailValue);
    taskResult.result = result.result;
    taskResult.data = result.data;
    taskResult.errorCode = result.errorCode;
    taskResult.message = result.message;
    finish(taskResult);
}
