#include "vmolite/web/kxwebviewasynjsobject.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QJsonDocument>

#include <memory>
#include <sstream>

KxWebViewAsynJSObject::KxWebViewAsynJSObject(QObject* parent)
    : KxWebViewJSApiHandler(parent)
{}

KxWebViewAsynJSObject::~KxWebViewAsynJSObject() = default;

QString KxWebViewAsynJSObject::callFromPage(const QString& method, const QString& argsJson)
{
    KxWebViewJSContext context;
    context.method = method;
    const std::string text = argsJson.toStdString();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value args;
    std::string errors;
    if (!text.empty() && reader->parse(text.data(), text.data() + text.size(), &args, &errors) &&
        args.isObject())
        context.args = args;
    handleCall(context);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return QString::fromStdString(Json::writeString(writer, context.reply));
}

QVariantMap KxWebViewAsynJSObject::parseContextArgs(const KxWebViewJSContext& context) const
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string text = Json::writeString(writer, context.args);
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

void KxWebViewAsynJSObject::setResult(KxWebViewJSContext& context, const Json::Value& reply) const
{
    context.reply = reply;
}
