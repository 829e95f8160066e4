#include "workflow/executors/kappopcreatewidgetexecutor.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/tipinfo.h"
#include "core/logline.h"
#include "workflow/config/kprivhelper.h"
#include "workflow/executors/panelmanagerfor.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>
#include <QWidget>

namespace {

constexpr int kParentGoneError = -1000;
const char kParentGoneMessage[] = "parent widget destroyed";
// A native window tip reports 0 when it is shown; its window follows.
constexpr int kWidgetOnItsWay = 0;

} // namespace

KAppOpCreateWidgetExecutor::KAppOpCreateWidgetExecutor(QObject* parent)
    : IAsyncExecutor(parent)
{}

KAppOpCreateWidgetExecutor::~KAppOpCreateWidgetExecutor() = default;

QVariant KAppOpCreateWidgetExecutor::errorResult()
{
    qlx::promotion::CreateWidgetResult result;
    result.errorCode = errorCode;
    result.message = errorMessage;
    return QVariant::fromValue(result);
}

bool KAppOpCreateWidgetExecutor::run(const QVariant& /*param*/)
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
    tip.filter = KPrivHelper::getNorvaneFilter(manifests(), param.params, param.key);
    tip.parent = param.parent;
    // The tip's result is wanted too: a tip that fails before any widget
    // exists would otherwise leave the call pending for good.
    QPointer<KAppOpCreateWidgetExecutor> self(this);
    tip.receiver = this;
    tip.callback = [self](const QString& key, int code) {
        if (self)
            self->onTipResult(key, code);
    };
    if (param.parent) {
        connect(param.parent.data(), &QObject::destroyed, this, [this]() {
            qlx::promotion::CreateWidgetResult result;
            result.errorCode = kParentGoneError;
            result.message = QString::fromLatin1(kParentGoneMessage);
            finishWith(result);
        });
    }
    mgr->getOperationWidget(this, tip, [self](QWidget* widget) {
        if (!self)
            return;
        qlx::promotion::CreateWidgetResult result;
        result.widget = widget;
        self->finishWith(result);
    });
    return true;
}

void KAppOpCreateWidgetExecutor::onTipResult(const QString& key, int code)
{
    if (isFinished() || code == kWidgetOnItsWay)
        return;
    FENDRAL_LOG(Info, "tip ended without a widget")
        .addPair("key", key)
        .addPair("result", QString::number(code));
    qlx::promotion::CreateWidgetResult result;
    result.errorCode = code;
    result.message = key;
    finishWith(result);
}

void KAppOpCreateWidgetExecutor::finishWith(const qlx::promotion::CreateWidgetResult& result)
{
    finish(QVariant::fromValue(result));
}
