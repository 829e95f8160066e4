/*
 * Converts between JSON text, QJsonObject and QVariantMap; maps go through QJsonObject, so both
 * writers share one format.
 */
#include "vmolite/web/jsonhelper.h"

#include <QJsonDocument>

QString JsonHelper::convertQJsonToString(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject JsonHelper::convertStringToQJson(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON with another top level, such as [1], also gives the empty object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QJsonObject();
    return document.object();
}

QString JsonHelper::variantMapSerialize(const QVariantMap& map)
{
    return convertQJsonToString(QJsonObject::fromVariantMap(map));
}
