#pragma once

#include "ambrel/bindobjectcallback.h"
#include "ambrel/createwidgetresult.h"
#include "ambrel/opparam.h"
#include "ambrel/showdialogresult.h"
#include "ambrel/workflowparam.h"
#include "ambrel/workflowresult.h"
#include "core/logline.h"
#include "workflow/config/iprivconfigprovideraccessor.h"
#include "workflow/executors/iasyncexecutor.h"
#include "workflow/executors/iexecutorcreator.h"
#include "workflow/sessions/kasynccallsession.h"
#include "workflow/sessions/kpinnedresult.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>

// What a controller needs to know of its request type: the spelling of the
// type in its key and log lines, and when two requests serve one scenario.
template <typename Param> struct KInvocationParamTraits;

template <> struct KInvocationParamTraits<ophelper::OpParam>
{
    static constexpr const char* controllerKey =
        "class KAsyncInvocationController<struct ophelper::OpParam>.struct ophelper::OpParam";
    static constexpr const char* invokeFunction =
        "KAsyncInvocationController<struct ophelper::OpParam>::invoke";
    static bool sameScenario(const ophelper::OpParam& a, const ophelper::OpParam& b)
    {
        return ophelper::sameScenarioContext(a, b);
    }
};

template <> struct KInvocationParamTraits<qlx::priv::WorkflowParam>
{
    static constexpr const char* controllerKey =
        "class KAsyncInvocationController<struct qlx::priv::WorkflowParam>.struct qlx::priv::WorkflowParam";
    static constexpr const char* invokeFunction =
        "KAsyncInvocationController<struct qlx::priv::WorkflowParam>::invoke";
    static bool sameScenario(const qlx::priv::WorkflowParam& a, const qlx::priv::WorkflowParam& b)
    {
        return qlx::priv::sameScenarioContext(a, b);
    }
};

// Runs `task` on a later turn of the application's event loop (at once when
// there is no application, which has no loop to wait for).
void postToApplication(std::function<void()> task);

// Turns each host request of type Param into one asynchronous call: refuses a
// request whose scenario is still being served, files the call under a fresh
// id, and runs it in a call session whose executor the subclass makes. The
// host's callback gets exactly one result, on a later turn of the GUI loop.
// Must be owned by a shared pointer. GUI thread only.
template <typename Param>
class KAsyncInvocationController : public IExecutorCreator<IAsyncExecutor>,
                                   public std::enable_shared_from_this<KAsyncInvocationController<Param>>,
                                   public IPrivConfigProviderAccessor
{
public:
    IAsyncExecutor* createExecutor(QObject* parent) override = 0;
    ~KAsyncInvocationController() override = default;

    bool invoke(const Param& param,
                corvalt::BindObjectCallback<const qlx::promotion::ShowDialogResult&> callback)
    {
        return invokeFor<qlx::promotion::ShowDialogResult>(param, std::move(callback));
    }
    bool invoke(const Param& param,
                corvalt::BindObjectCallback<const qlx::promotion::CreateWidgetResult&> callback)
    {
        return invokeFor<qlx::promotion::CreateWidgetResult>(param, std::move(callback));
    }
    bool invoke(const Param& param, corvalt::BindObjectCallback<const qlx::priv::WorkflowResult&> callback)
    {
        return invokeFor<qlx::priv::WorkflowResult>(param, std::move(callback));
    }

    // The request of the most recent accepted call.
    Param currentRequest() const { return m_current; }
    QMap<QString, Param> pendingCalls() const { return m_pending; }

private:
    template <typename Result>
    bool invokeFor(const Param& param, corvalt::BindObjectCallback<const Result&> callback)
    {
        using Traits = KInvocationParamTraits<Param>;
        for (const Param& pending : m_pending) {
            if (Traits::sameScenario(pending, param)) {
                LogLine(KxLoggerLite::Warning(), AMBREL_TAG, Traits::invokeFunction,
                        "call with same scenario context.");
                return true;
            }
        }
        const QString callId = QUuid::createUuid().toString();
        m_pending.insert(callId, param);
        m_current = param;
        const QVariant value = QVariant::fromValue(param);

        std::shared_ptr<KAsyncInvocationController> self = this->shared_from_this();
        auto* session = new KAsyncCallSession(std::weak_ptr<IExecutorCreator<IAsyncExecutor>>(self));
        auto resultFunction = [callback, self, callId](const QVariant& result) {
            postToApplication([callback, self, callId, pinned = KPinnedResult(result)]() {
                self->m_pending.remove(callId);
                const QVariant value = pinned.value();
                Result delivered;
                if (!value.isNull() && value.canConvert<Result>())
                    delivered = value.value<Result>();
                callback(delivered);
            });
        };
        return session->call(value, configProvider(), resultFunction);
    }

    Param m_current;
    QMap<QString, Param> m_pending; // by call id
};
