/*
 * Sends the stored request to the host's operation strategy as a message and later turns the
 * integer the host answers with into a ShowDialogResult. run() reads the request that init() kept,
 * so its own parameter goes unused, and true means only that the message was taken. When run()
 * returns false nothing is finished here; the caller collects errorResult() instead.
 */
#include "workflow/executors/kappopshowpaneloverseaexecutor.h"

#include "core/logline.h"

#include "host/kcoreapplication.h"
#include "vmolite/facades/koperationstrategyproxy.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>
#include <QVariantMap>

namespace {

constexpr int kFailedResult = 3;
// Passed to the host as text, so it must stay equal to the name of the slot; the compiler does not
// check a rename.
const char kFinishMethod[] = "onOperationDialogFinish";

} // namespace

KAppOpShowPanelOverseaExecutor::KAppOpShowPanelOverseaExecutor(QObject* parent)
    : IAsyncExecutor(parent)
{}

KAppOpShowPanelOverseaExecutor::~KAppOpShowPanelOverseaExecutor() = default;

QVariant KAppOpShowPanelOverseaExecutor::errorResult()
{
    qlx::promotion::ShowDialogResult result;
    result.result = kFailedResult;
    result.errorCode = errorCode;
    result.message = errorMessage;
    return QVariant::fromValue(result);
}

bool KAppOpShowPanelOverseaExecutor::run(const QVariant& /*param*/)
{
    KCoreApplication* app = KCoreApplication::instance();
    KOperationStrategyProxy* strategy = app ? app->getOperationStrategyProxy() : nullptr;
    if (!strategy)
        return false;

    const ophelper::OpParam& param = request();
    const QPointer<QWidget> parent = param.parent;
    // Reads null once this executor is destroyed, so the message carries no dangling pointer if
    // the dialog outlives it.
    const QPointer<QObject> receiver(this);
    const QString method = QString::fromLatin1(kFinishMethod);
    if (!strategy->Invoke(KOperationStrategyMsgShowOperationDialog, Q_ARG(QPointer<QWidget>, parent),
                          Q_ARG(const QString&, param.key), Q_ARG(QPointer<QObject>, receiver),
                          Q_ARG(const QString&, method), Q_ARG(const QVariantMap&, param.extParams))) {
        // A declined message is never answered: end the call now rather than leave it pending.
        errorMessage = QStringLiteral("operation strategy did not take the request");
        FENDRAL_LOG(Warning, errorMessage).addPair("key", param.key);
        return false;
    }
    return true;
}

void KAppOpShowPanelOverseaExecutor::onOperationDialogFinish(int result)
{
    qlx::promotion::ShowDialogResult value;
    value.result = result;
    finish(QVariant::fromValue(value));
}
