#pragma once

#include "vmolite/web/jscoretypes.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

class KJsCore;

// Plays one page of the embedded browser against the core's extension object:
// binds the object for its page number, calls members by name with arguments
// described as JSON, and reads answers through IJSONValue only. In arguments,
// {"$fn": "name"} is a page function; its calls go to the function sink.
class KJsPageDriver
{
public:
    struct Answer
    {
        HRESULT hr = S_OK;
        bool hasError = false; // the member put a message into its error
        QString error;
        QJsonValue result;
        bool reached = true; // false when the page's binding refused the name
    };
    using FunctionSink = std::function<void(const QString& name, const QJsonArray& args)>;

    KJsPageDriver(KJsCore* core, int page);
    ~KJsPageDriver();

    KJsPageDriver(const KJsPageDriver&) = delete;
    KJsPageDriver& operator=(const KJsPageDriver&) = delete;

    void setFunctionSink(FunctionSink sink);

    // Initialises the extension object for this page once; answers its HRESULT.
    HRESULT bind();
    bool isBound() const;
    const JsCallerContext& context() const;
    // The members this page may call, in the order they were bound.
    QStringList boundMembers() const;
    // Identity of the record bound to this page (compare only).
    const JsClassInfo* boundSource() const;

    Answer call(const QString& method, const QJsonArray& args);

    // A page value for a JSON description (objects become page objects).
    KJSVariant pageValue(const QJsonValue& description);
    // What a page sees of a value: objects read through IJSONValue.
    static QJsonValue readValue(const VARIANT& value);

private:
    class Private;
    std::unique_ptr<Private> d;
};
