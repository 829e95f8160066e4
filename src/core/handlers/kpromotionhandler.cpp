#include "core/handlers/kpromotionhandler.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "workflow/kcontrollergetter.h"
#include "workflow/kprivilegeconfigmgr.h"

#include "vmolite/kxloggerlite.h"

#include <memory>

namespace {

constexpr int kNoControllerError = -999;
constexpr int kFailedResult = 3;
const char kNoControllerMessage[] = "build controller failed";

std::shared_ptr<KAsyncInvocationController<ophelper::OpParam>> operationController()
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    IPrivConfigProvider* provider = mgr->privilegeConfigMgr();
    KControllerGetter* getter = mgr->controllerGetter();
    return getter ? getter->getController<ophelper::OpParam>(provider) : nullptr;
}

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
    if (auto controller = operationController())
        return controller->invoke(requestOfKind(param, ophelper::OpKindShowDialog), std::move(callback));
    AMBREL_LOG(Warning, kNoControllerMessage).addPair("key", param.key);
    qlx::promotion::ShowDialogResult result;
    result.result = kFailedResult;
    result.errorCode = kNoControllerError;
    result.message = QString::fromLatin1(kNoControllerMessage);
    callback(result);
    return false;
}

bool KPromotionHandler::createWidget(const ophelper::OpParam& param, Ambrel::CreateWidgetCallback callback)
{
    if (auto controller = operationController())
        return controller->invoke(requestOfKind(param, ophelper::OpKindCreateWidget), std::move(callback));
    AMBREL_LOG(Warning, kNoControllerMessage).addPair("key", param.key);
    qlx::promotion::CreateWidgetResult result;
    result.errorCode = kNoControllerError;
    result.message = QString::fromLatin1(kNoControllerMessage);
    callback(result);
    return false;
}
