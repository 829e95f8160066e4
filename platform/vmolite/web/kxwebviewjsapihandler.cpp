#include "vmolite/web/kxwebviewjsapihandler.h"

#include <QMetaObject>

KxWebViewJSApiHandler::KxWebViewJSApiHandler(QObject* parent)
    : QObject(parent)
{}

KxWebViewJSApiHandler::~KxWebViewJSApiHandler() = default;

bool KxWebViewJSApiHandler::handleCall(KxWebViewJSContext& context)
{
    const QByteArray name = context.method.toUtf8();
    // Only a slot of the exact form is reachable from a page.
    const QByteArray signature = name + "(KxWebViewJSContext&)";
    if (name.isEmpty() || metaObject()->indexOfSlot(signature.constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(this, name.constData(), Qt::DirectConnection,
                                     QGenericArgument("KxWebViewJSContext&", &context));
}
