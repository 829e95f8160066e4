#include "workflow/executors/iasyncexecutor.h"

IAsyncExecutor::IAsyncExecutor(QObject* parent)
    : QObject(parent)
    , m_answer(
          "IAsyncExecutor::finish", [this](const QVariant& result) { Q_EMIT finished(result, {}); }, this)
{}

IAsyncExecutor::~IAsyncExecutor() = default;

bool IAsyncExecutor::isFinished() const
{
    return !m_answer.isOpen();
}

bool IAsyncExecutor::finish(const QVariant& result)
{
    return m_answer.finish(result);
}
