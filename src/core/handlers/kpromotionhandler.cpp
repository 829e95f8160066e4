#include "core/handlers/kpromotionhandler.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "workflow/config/kprivilegeconfigmgr.h"
#include "workflow/sessions/kcontrollergetter.h"

#include "vmolite/logging/kxloggerlite.h"

#include <memory>

namespace {

constexpr int kNoControllerError = -999;
constexpr int kFailedResult = 3;
const char kNoControllerMessage[] = "build controller failed";

// The parameter type alone selects the controller. Null means that there is no getter or that the
// getter supplied no controller, and callers treat both alike.
template <typename Param> std::shared_ptr<KAsyncInvocationController<Param>> controllerOf()
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    IPrivConfigProvider* provider = mgr->privilegeConfigMgr();
    KControllerGetter* getter = mgr->controllerGetter();
    return getter ? getter->getController<Param>(provider) : nullptr;
}

// Works on a copy because the host's parameter is const; whatever opKind the host had set is
// overwritten, so the method called decides the kind.
ophelper::OpParam requestOfKind(const ophelper::OpParam& param, int kind)
{
    ophelper::OpParam request = param;
    request.opKind = kind;
    return request;
}

} // namespace

KPromotionHandler::KPromotionHandler(QObject* parent)
    : QObject(parent)
{}

KPromotionHandler::~KPromotionHandler() = default;

bool KPromotionHandler::showDialog(const ophelper::OpParam& param, Ambrel::ShowDialogCallback callback)
{
    // The callback is moved only on this returning branch, so it is still intact for the failure
    // report below.
    if (auto controller = controllerOf<ophelper::OpParam>())
        return controller->invoke(requestOfKind(param, ophelper::OpKindShowDialog), std::move(callback));
    AMBREL_LOG(Warning, kNoControllerMessage).addPair("key", param.key);
    qlx::promotion::ShowDialogResult result;
    // This result type has a result field besides the error code, and both are set: 3 and -999.
    // The widget and workflow results get only the code and message.
    result.result = kFailedResult;
    result.errorCode = kNoControllerError;
    result.message = QString::fromLatin1(kNoControllerMessage);
    callback(result);
    return false;
}

bool KPromotionHandler::createWidget(const ophelper::OpParam& param, Ambrel::CreateWidgetCallback callback)
{
    if (auto controller = controllerOf<ophelper::OpParam>())
        return controller->invoke(requestOfKind(param, ophelper::OpKindCreateWidget), std::move(callback));
    AMBREL_LOG(Warning, kNoControllerMessage).addPair("key", param.key);
    qlx::promotion::CreateWidgetResult result;
    result.errorCode = kNoControllerError;
    result.message = QString::fromLatin1(kNoControllerMessage);
    callback(result);
    return false;
}

bool KPromotionHandler::runWorkflow(const qlx::priv::WorkflowParam& param, Ambrel::WorkflowCallback callback)
{
    // The workflow request goes on unchanged, as it needs no operation kind.
    if (auto controller = controllerOf<qlx::priv::WorkflowParam>())
        return controller->invoke(param, std::move(callback));
    AMBREL_LOG(Warning, kNoControllerMessage).addPair("funcId", param.funcId);
    qlx::priv::WorkflowResult result;
    result.errorCode = kNoControllerError;
    result.message = QString::fromLatin1(kNoControllerMessage);
    callback(result);
    return false;
}
