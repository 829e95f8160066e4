/*
 * Runs one asynchronous call from start to answer: it gets an executor, lets it read the request,
 * starts it and hands its result to the caller's function. Results and failed starts both go
 * through doCallback, which answers once and then schedules the session's deletion. The caller
 * must therefore not keep the session after the answer.
 */
#include "workflow/kasynccallsession.h"

#include "core/logline.h"
#include "workflow/iasyncexecutor.h"
#include "workflow/icontextconstructor.h"

#include "vmolite/kxloggerlite.h"

#include <QPointer>

class KAsyncCallSession::Data
{
public:
    QPointer<IAsyncExecutor> executor;
    // Weak, so the session does not keep the creator alive; once it is gone, no executor can be
    // made.
    std::weak_ptr<IExecutorCreator<IAsyncExecutor>> creator;
    ResultFunction resultFunction;
    bool delivered = false;
};

KAsyncCallSession::KAsyncCallSession(std::weak_ptr<IExecutorCreator<IAsyncExecutor>> creator)
    : d(std::make_unique<Data>())
{
    d->creator = std::move(creator);
}

KAsyncCallSession::~KAsyncCallSession() = default;

IAsyncExecutor* KAsyncCallSession::executor() const
{
    return d->executor.data();
}

bool KAsyncCallSession::call(const QVariant& param, IPrivConfigProvider* provider,
                             ResultFunction resultFunction)
{
    d->resultFunction = std::move(resultFunction);
    if (!d->executor) {
        if (std::shared_ptr<IExecutorCreator<IAsyncExecutor>> creator = d->creator.lock())
            d->executor = creator->createExecutor(this);
    }
    if (d->executor) {
        // Connected before run, because an executor may finish inside it.
        connect(d->executor.data(), &IAsyncExecutor::finished, this, &KAsyncCallSession::doCallback,
                Qt::UniqueConnection);
        // Only executors that prepare a context are initialised, and run follows even when init
        // returns false.
        if (auto* constructor = dynamic_cast<IContextConstructor*>(d->executor.data()))
            constructor->init(param, provider);
        if (d->executor->run(param))
            return true;
    }
    FENDRAL_LOG(Error, "executor run failed");
    // The caller's function gets the error before call returns false; without an executor it
    // receives an invalid variant. If the executor had already finished inside run, this second
    // result is dropped.
    doCallback(d->executor ? d->executor->errorResult() : QVariant());
    return false;
}

void KAsyncCallSession::doCallback(const QVariant& result)
{
    if (d->delivered) {
        FENDRAL_LOG(Warning, QStringLiteral("result after the call was answered, session address[0x%1]")
                                 .arg(reinterpret_cast<quintptr>(this), 0, 16));
        return;
    }
    // Set before the caller's function runs, so a result arriving during it is not delivered
    // again.
    d->delivered = true;
    FENDRAL_LOG(
        Info,
        QStringLiteral("do callback, session address[0x%1]").arg(reinterpret_cast<quintptr>(this), 0, 16));
    if (d->resultFunction)
        d->resultFunction(result);
    // Deferred, because this may be running inside a signal of the executor, which was created
    // with the session as its parent.
    deleteLater();
}
