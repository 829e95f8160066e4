#include "vmolite/web/kxcommonjsapi.h"

namespace vmolite {

KxCommonJsApi::KxCommonJsApi(QWidget* container)
    : KxWebViewAsynJSObject(container)
    , m_container(container)
{}

KxCommonJsApi::~KxCommonJsApi() = default;

QWidget* KxCommonJsApi::container() const
{
    return m_container;
}

void KxCommonJsApi::broadcast(KxWebViewJSContext& context)
{
    const QVariantMap args = parseContextArgs(context);
    Q_EMIT boardcastCustomMessage(args.value(QStringLiteral("name")).toString(),
                                  args.value(QStringLiteral("message")).toString());
    Json::Value reply(Json::objectValue);
    reply["result"] = true;
    setResult(context, reply);
}

void KxCommonJsApi::setCloseBtnVisible(KxWebViewJSContext& context)
{
    Q_EMIT closeBtnVisible(parseContextArgs(context).value(QStringLiteral("visible")).toBool());
    Json::Value reply(Json::objectValue);
    reply["result"] = true;
    setResult(context, reply);
}

} // namespace vmolite
