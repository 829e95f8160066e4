/*
 * Answers two calls from the dialog's page: one lists the supported calls, the other passes an AI
 * tip's outcome to the assistant plug-in object. Both answer through the context they are given.
 * The outcome is queued, so the page's reply says whether the plug-in object was found, not what
 * it did with the value.
 */
#include "webbridge/knorvanewebwidgetjsapi.h"

#include "host/kpluginmanager.h"
#include "vmolite/convertjsonhelper.h"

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
    // Only a JSON true is true: a page's "yes" or 1 is no outcome the assistant can trust.
    const QVariant given = parseContextArgs(context).value(QStringLiteral("result"));
    // A missing "result" gives an invalid variant, which counts as false too.
    const bool result = given.type() == QVariant::Bool && given.toBool();
    KPluginManager* plugins = KPluginManager::getInstance();
    QObject* assistant =
        plugins ? plugins->getPluginInstanceObject(QLatin1String(kAssistantPlugin)) : nullptr;
    Json::Value reply(Json::objectValue);
    if (assistant) {
        // The queued call runs from the event loop of the assistant's thread, after the bool has
        // been copied.
        QMetaObject::invokeMethod(assistant, kNotifyAiTipsResult, Qt::QueuedConnection, Q_ARG(bool, result));
        reply["result"] = true;
    } else {
        reply["result"] = false;
        reply["errormsg"] = kMissingAssistant;
    }
    setResult(context, reply);
}
