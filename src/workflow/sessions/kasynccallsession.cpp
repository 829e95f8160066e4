/*
 * Runs one executor and brings its outcome to the result function by a single path. Both the
 * finished signal and a failed run() lead to doCallback(), which pins the value and hands it to
 * the answer guard; the guard then calls deliver().
 */
#include "workflow/sessions/kasynccallsession.h"

#include "core/answeronce.h"
#include "core/logline.h"
#include "workflow/executors/iasyncexecutor.h"
#include "workflow/executors/icontextconstructor.h"
#include "workflow/sessions/kpinnedresult.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>

class KAsyncCallSession::Data
{
public:
    QPointer<IAsyncExecutor> executor;
    // Weak, so the session does not keep its creator alive; if the creator is gone, no executor is
    // made and the call ends with an invalid QVariant.
    std::weak_ptr<IExecutorCreator<IAsyncExecutor>> creator;
    ResultFunction resultFunction;
    AnswerOnce<const KPinnedResult&> answer;
};

KAsyncCallSession::KAsyncCallSession(std::weak_ptr<IExecutorCreator<IAsyncExecutor>> creator)
    : d(std::make_unique<Data>())
{
    d->creator = std::move(creator);
    d->answer = AnswerOnce<const KPinnedResult&>(
        "KAsyncCallSession::doCallback", [this](const KPinnedResult& result) { deliver(result.value()); },
        this);
    d->answer.deleteWhenEnded(this);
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
    // An executor that fails or finishes inside this call is answered later.
    const AnswerStartScope scope = d->answer.startScope();
    if (!d->executor) {
        if (std::shared_ptr<IExecutorCreator<IAsyncExecutor>> creator = d->creator.lock())
            d->executor = creator->createExecutor(this);
    }
    if (d->executor) {
        // Connected before run(), since an executor may emit finished inside it. The unique
        // connection keeps a repeated call() from hooking the same executor up twice.
        connect(d->executor.data(), &IAsyncExecutor::finished, this, &KAsyncCallSession::doCallback,
                Qt::UniqueConnection);
        // A cross-cast: IAsyncExecutor does not derive from IContextConstructor, so an executor
        // without that interface gets the request through run() alone.
        if (auto* constructor = dynamic_cast<IContextConstructor*>(d->executor.data()))
            constructor->init(param, provider);
        if (d->executor->run(param))
            return true;
    }
    FENDRAL_LOG(Error, "executor run failed");
    // Asked for only after run() has failed, because run() is what fills the error fields it
    // reports.
    doCallback(d->executor ? d->executor->errorResult() : QVariant());
    return false;
}

void KAsyncCallSession::doCallback(const QVariant& result)
{
    // Watched from now: it may be delivered on a later turn.
    d->answer.finish(KPinnedResult(result));
}

void KAsyncCallSession::deliver(const QVariant& result)
{
    // Named as the slot that hands the result on.
    LogLine(
        KxLoggerLite::Info(), FENDRAL_TAG, "KAsyncCallSession::doCallback",
        QStringLiteral("do callback, session address[0x%1]").arg(reinterpret_cast<quintptr>(this), 0, 16));
    // Calling an empty std::function would throw.
    if (d->resultFunction)
        d->resultFunction(result);
}
