#pragma once

#include "vmolite/web/kxwebviewjsapihandler.h"

#include <QJsonObject>
#include <QVariantMap>

// A page's calls with their arguments as a JSON object; the reply goes back
// to the page's promise.
class KxWebViewAsynJSObject : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    explicit KxWebViewAsynJSObject(QObject* parent = nullptr);
    ~KxWebViewAsynJSObject() override;

    // The page's text, parsed as a JSON object, as the page would send it.
    // The answer is the reply as compact JSON text ({} for an unknown method).
    QString callFromPage(const QString& method, const QString& argsJson);

protected:
    // The call's arguments; an empty map when they are no JSON object.
    QVariantMap parseContextArgs(const KxWebViewJSContext& context) const;
    void setResult(KxWebViewJSContext& context, const Json::Value& reply) const;
};
