#include "webbridge/knorvanewebwidgetjsapi.h"

#include "host/kpluginmanager.h"
#include "vmolite/web/convertjsonhelper.h"
#include "vmolite/web/kjsvariant.h"

#include <QMetaObject>
#include <QVariantList>

namespace {

const char kAssistantPlugin[] = "wyvenor";
const char kNotifyAiTipsResult[] = "notifyAiTipsResult";
const char kMissingAssistant[] = "miss wyvenor plugin object";

// Built on first use and shared afterwards; querySupportInterface tells the page just what is
// listed here.
const QVariantList& supportedCalls()
{
    static const QVariantList calls{QString::fromLatin1(kNotifyAiTipsResult)};
    return calls;
}

// The page's value as the bridge's one boolean conversion reads it (VT_BOOL):
// true, a number other than 0, "true" in any case or a number's text other
// than 0; anything else, missing or not convertible ("yes", null, objects), false.
bool asBoolean(const QVariant& value)
{
    KJSVariant variant;
    switch (int(value.userType())) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        variant.setInt64(value.toLongLong());
        break;
    case QMetaType::Double:
        variant.setDouble(value.toDouble());
        break;
    case QMetaType::QString:
        variant.setString(value.toString());
        break;
    default:
        return false;
    }
    return SUCCEEDED(variant.changeType(VT_BOOL)) && variant.variant().boolVal != VARIANT_FALSE;
}

} // namespace

KNorvaneWebWidgetJsApi::KNorvaneWebWidgetJsApi(QWidget* container)
    : KPellumCommonCefWebWidgetJsApi(container)
{
    Q_UNUSED(m_reserved)
}

KNorvaneWebWidgetJsApi::~KNorvaneWebWidgetJsApi() = default;

void KNorvaneWebWidgetJsApi::querySupportInterface(KxWebViewJSContext& context)
{
    context.reply["result"] = ConvertJsonHelper::variantToJson(supportedCalls());
}

void KNorvaneWebWidgetJsApi::notifyAiTipsResult(KxWebViewJSContext& context)
{
    const bool result = asBoolean(parseContextArgs(context).value(QStringLiteral("result")));
    KPluginManager* plugins = KPluginManager::getInstance();
    QObject* assistant =
        plugins ? plugins->getPluginInstanceObject(QLatin1String(kAssistantPlugin)) : nullptr;
    Json::Value reply(Json::objectValue);
    if (assistant) {
        QMetaObject::invokeMethod(assistant, kNotifyAiTipsResult, Qt::QueuedConnection, Q_ARG(bool, result));
        reply["result"] = true;
    } else {
        reply["result"] = false;
        reply["errormsg"] = kMissingAssistant;
    }
    setResult(context, reply);
}
