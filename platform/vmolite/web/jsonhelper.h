#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// The suite's JSON text helpers; every text they write is compact.
class JsonHelper
{
public:
    static QString convertQJsonToString(const QJsonObject& object);
    // An empty object for a text that is no JSON object.
    static QJsonObject convertStringToQJson(const QString& text);
    // The map as a JSON object's text (values as QJsonValue::fromVariant writes them).
    static QString variantMapSerialize(const QVariantMap& map);
};
