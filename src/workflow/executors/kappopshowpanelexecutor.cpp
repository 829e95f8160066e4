#include "workflow/executors/kappopshowpanelexecutor.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/tipinfo.h"
#include "core/logline.h"
#include "workflow/config/kprivhelper.h"
#include "workflow/executors/panelmanagerfor.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>

namespace {

constexpr int kFailedResult = 3;
// The parent's end is watched here: it ends the call at once, before the tip answers.
constexpr int kParentGoneError = -1000;
const char kParentGoneMessage[] = "parent widget destroyed";

} // namespace

KAppOpShowPanelExecutor::KAppOpShowPanelExecutor(QObject* parent)
    : IAsyncExecutor(parent)
{}

KAppOpShowPanelExecutor::~KAppOpShowPanelExecutor() = default;

QVariant KAppOpShowPanelExecutor::errorResult()
{
    qlx::promotion::ShowDialogResult result;
    result.result = kFailedResult;
    result.errorCode = errorCode;
    result.message = errorMessage;
    return QVariant::fromValue(result);
}

bool KAppOpShowPanelExecutor::run(const QVariant& /*param*/)
{
    oppanel::IAppOperationPanelMgr* mgr = panelManagerFor(*this);
    if (!mgr) {
        FENDRAL_LOG(Warning, errorMessage);
        return false;
    }
    const ophelper::OpParam& param = request();
    oppanel::TipInfo tip;
    tip.key = param.key;
    tip.type = param.tipType;
    tip.src = param.src;
    tip.parent = param.parent;
    tip.receiver = this;
    tip.filter = KPrivHelper::getNorvaneFilter(manifests(), param.params, param.key);
    tip.params = param.params;
    QPointer<KAppOpShowPanelExecutor> self(this);
    tip.callback = [self](const QString& key, int code) {
        if (!self)
            return;
        qlx::promotion::ShowDialogResult result;
        result.result = code;
        result.message = key;
        self->finishWith(result);
    };
    if (param.parent) {
        connect(param.parent.data(), &QObject::destroyed, this, [this]() {
            qlx::promotion::ShowDialogResult result;
            result.result = kFailedResult;
            result.errorCode = kParentGoneError;
            result.message = QString::fromLatin1(kParentGoneMessage);
            finishWith(result);
        });
    }
    mgr->showTip(tip);
    return true;
}

void KAppOpShowPanelExecutor::finishWith(const qlx::promotion::ShowDialogResult& result)
{
    finish(QVariant::fromValue(result));
}
