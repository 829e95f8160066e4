#include "workflow/tasks/commonoperationtask.h"

#include "support/ambreltest.h"

using namespace testsupport;

namespace {

class CommonOperationTaskTest : public AmbrelTest
{
};

TEST_F(CommonOperationTaskTest, WithoutTheRunsContextItCannotStart)
{
    CommonOperationTask task;
    int reports = 0;
    QObject::connect(&task, &IWorkflowNodeTask::complete, [&] { ++reports; });
    EXPECT_FALSE(task.run());
    EXPECT_EQ(task.errorCode, -997);
    EXPECT_EQ(task.errorMessage, QStringLiteral("context is null"));

    // A context that went with its engine counts as none.
    auto context = std::make_shared<wf::KWorkflowContext>(qlx::priv::WorkflowParam(), nullptr);
    task.setContext(context);
    // Drops the test's own reference after setContext, so the second run meets an expired context
    // instead of one never set.
    context.reset();
    EXPECT_FALSE(task.run());
    EXPECT_EQ(task.errorCode, -997);
    EXPECT_EQ(reports, 0);
}

} // namespace
