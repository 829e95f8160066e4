#include "invocationfakes.h"

#include "support/eventloop.h"

#include <QMetaObject>

namespace invocationtest {

FakeExecutor::FakeExecutor(Play play, QVariant result, QObject* parent)
    : IAsyncExecutor(parent)
    , m_play(play)
    , m_result(std::move(result))
{}

bool FakeExecutor::init(const QVariant& param, IPrivConfigProvider* provider)
{
    initCalled = true;
    initParam = param;
    initProvider = provider;
    // Kept apart from initProvider, which also turns null when a provider dies after init.
    initProviderWasNull = provider == nullptr;
    return true;
}

bool FakeExecutor::run(const QVariant&)
{
    switch (m_play) {
    case Play::FinishLater:
        QMetaObject::invokeMethod(this, &FakeExecutor::finishNow, Qt::QueuedConnection);
        return true;
    case Play::FinishInside:
        finishNow();
        return true;
    case Play::FinishInsideRunFalse:
        finishNow();
        return false;
    case Play::FinishTwice:
        QMetaObject::invokeMethod(
            this,
            [this] {
                finishNow();
                finishNow();
            },
            Qt::QueuedConnection);
        return true;
    case Play::RunFalse:
        return false;
    case Play::Never:
        return true;
    }
    return false;
}

IAsyncExecutor* FakeController::createExecutor(QObject* parent)
{
    requestsSeen.append(currentRequest());
    // The number of executors so far is the index, capped at the last script: with two scripts,
    // successive calls take 0, 1, 1. An empty list gives a default Script.
    const Script script =
        scripts.isEmpty() ? Script() : scripts.value(qMin(executors.size(), scripts.size() - 1));
    if (script.noExecutor) {
        // The null entry keeps the count moving, so the next call takes the next script.
        executors.append(nullptr);
        return nullptr;
    }
    auto* executor = new FakeExecutor(script.play, script.result, parent);
    executors.append(executor);
    return executor;
}

void FakeController::finishPending()
{
    for (const QPointer<FakeExecutor>& executor : executors) {
        if (executor && !executor->isFinished())
            executor->finishNow();
    }
    testsupport::drainPostedEvents();
}

ophelper::OpParam request(const QString& key, int opKind)
{
    ophelper::OpParam param;
    param.funcId = QStringLiteral("save");
    param.src = QStringLiteral("toolbar");
    param.position = QStringLiteral("top");
    param.pluginName = QString();
    param.key = key;
    param.tipType = 1;
    param.opKind = opKind;
    return param;
}

qlx::promotion::ShowDialogResult dialogResult(int result, int errorCode, const QString& message)
{
    qlx::promotion::ShowDialogResult value;
    value.result = result;
    value.errorCode = errorCode;
    value.message = message;
    return value;
}

} // namespace invocationtest
