#include "workflow/tasks/commonoperationtask.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/tipinfo.h"
#include "core/logline.h"
#include "oppanel/loadappoperationpanelmgr.h"
#include "workflow/config/kprivhelper.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>

namespace {

constexpr int kNoContextError = -997;
const char kNoContextMessage[] = "context is null";
constexpr int kNoResult = -1;
// The tip proxy is the parent's child and ends with it without a word.
constexpr int kParentGoneError = -1000;
const char kParentGoneMessage[] = "parent widget destroyed";

qlx::priv::WorkflowResult resultOf(int result, int errorCode = 0, const QString& message = QString())
{
    qlx::priv::WorkflowResult value;
    value.result = result;
    value.errorCode = errorCode;
    value.message = message;
    return value;
}

} // namespace

CommonOperationTask::CommonOperationTask(QObject* parent)
    : WorkflowTaskBase(parent)
{}

CommonOperationTask::~CommonOperationTask() = default;

bool CommonOperationTask::run()
{
    const std::shared_ptr<wf::KWorkflowContext> context = this->context().lock();
    if (!context) {
        errorCode = kNoContextError;
        errorMessage = QString::fromLatin1(kNoContextMessage);
        return false;
    }
    const qlx::priv::WorkflowParam& request = context->request();
    if (request.code.isEmpty()) {
        FENDRAL_LOG(Warning, "code is emptry");
        report(false, resultOf(kNoResult));
        return true;
    }
    oppanel::IAppOperationPanelMgr* mgr = oppanel::loadAppOperationPanelMgr();
    if (!mgr) {
        FENDRAL_LOG(Warning, "get IAppOperationPanelMgr failed");
        report(false, resultOf(kNoResult));
        return true;
    }
    oppanel::TipInfo tip;
    tip.key = request.code;
    tip.type = request.tipType;
    tip.src = request.src;
    tip.parent = request.parent;
    tip.receiver = this;
    tip.filter = KPrivHelper::getNorvaneFilter(context->manifests(), request.params, request.code);
    tip.params = request.params;
    QPointer<CommonOperationTask> self(this);
    tip.callback = [self](const QString& /*key*/, int code) {
        // Only the route says how the panel ended; the result stays "none", as on every other path.
        if (self && !self->hasReported())
            self->report(code > 0, resultOf(kNoResult));
    };
    if (request.parent) {
        // The parent may go long after the panel answered.
        connect(request.parent.data(), &QObject::destroyed, this, [this]() {
            if (!hasReported())
                report(false, resultOf(kNoResult, kParentGoneError, QString::fromLatin1(kParentGoneMessage)));
        });
    }
    mgr->showTip(tip);
    return true;
}
