#include "webbridge/kjspageargs.h"

#include "vmolite/web/kjsapiutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

const QChar kCodeSeparator = QLatin1Char(',');

} // namespace

win::ComPtr<IJSONValue> KJSPageArgs::jsonObject(KJSVariant& arg)
{
    // The type is tested first, so only a variant that holds an interface is asked for one; an
    // object without the requested interface also ends as an empty pointer.
    IUnknown* unknown = arg.vt() == VT_UNKNOWN || arg.vt() == VT_DISPATCH ? arg.asUnknown() : nullptr;
    if (!unknown)
        return {};
    return win::ComPtr<IUnknown>::share(unknown).query<IJSONValue>(IID_IJSONValue);
}

win::ComPtr<IJSFunction> KJSPageArgs::function(KJSVariant& arg)
{
    IUnknown* unknown = arg.vt() == VT_UNKNOWN || arg.vt() == VT_DISPATCH ? arg.asUnknown() : nullptr;
    if (!unknown)
        return {};
    return win::ComPtr<IUnknown>::share(unknown).query<IJSFunction>(IID_IJSFunction);
}

// The map is left alone when the argument is no JSON object, but is overwritten when the
// conversion itself fails, so use it only after true.
bool KJSPageArgs::readObject(KJSVariant& arg, QVariantMap* map)
{
    const win::ComPtr<IJSONValue> object = jsonObject(arg);
    if (!object)
        return false;
    bool ok = false;
    *map = KJSApiUtil::v8JsonValueToQVariantMap(object.get(), &ok);
    return ok;
}

QString KJSPageArgs::string(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    // A number 5 gives an empty string here, not "5".
    return value.userType() == QMetaType::QString ? value.toString() : QString();
}

bool KJSPageArgs::boolean(const QVariantMap& map, const QString& key, bool defaultValue)
{
    const QVariant value = map.value(key);
    // Neither 1 nor "true" counts as a boolean; both give the default.
    return value.userType() == QMetaType::Bool ? value.toBool() : defaultValue;
}

// Accepts integers and doubles alike: 3.0 stores 3, while 3.5, -1 and 2147483648 return false. On
// false the output keeps its old value.
bool KJSPageArgs::wholeNumber(const QVariantMap& map, const QString& key, int* value)
{
    const QVariant item = map.value(key);
    double number = 0;
    switch (int(item.userType())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (item.toLongLong() < 0 || item.toLongLong() > std::numeric_limits<int>::max())
            return false;
        *value = int(item.toLongLong());
        return true;
    case QMetaType::Double:
        number = item.toDouble();
        // The range is checked before the cast because converting an out-of-range double to int is
        // undefined behaviour.
        if (!std::isfinite(number) || number != std::floor(number) || number < 0 ||
            number > double(std::numeric_limits<int>::max()))
            return false;
        *value = int(number);
        return true;
    default:
        return false;
    }
}

QVariantMap KJSPageArgs::object(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    return value.userType() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantMap KJSPageArgs::objectValue(const QVariant& value)
{
    if (value.type() == QVariant::Map)
        return value.toMap();
    if (value.userType() == QMetaType::QJsonObject)
        return value.toJsonObject().toVariantMap();
    return QVariantMap();
}

QMap<QString, QString> KJSPageArgs::stringMap(const QVariantMap& map)
{
    QMap<QString, QString> texts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant& value = it.value();
        switch (int(value.userType())) {
        case QMetaType::QVariantMap:
        case QMetaType::QVariantList:
            texts.insert(it.key(),
                         QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact)));
            break;
        case QMetaType::Bool:
            texts.insert(it.key(), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        case QMetaType::Double: {
            // As JSON writes it: no exponent for whole numbers within its exact range.
            const QByteArray number =
                QJsonDocument(QJsonArray{QJsonValue(value.toDouble())}).toJson(QJsonDocument::Compact);
            // A JSON document needs an array or object at its top, so the number is wrapped and
            // the brackets are cut off again: "[2.5]" has 5 characters, and mid(1, 3) leaves
            // "2.5". This relies on the compact form, which adds no whitespace.
            texts.insert(it.key(), QString::fromUtf8(number.mid(1, number.size() - 2)));
            break;
        }
        default:
            texts.insert(it.key(), value.isNull() ? QString() : value.toString());
        }
    }
    return texts;
}

// "a,,b," gives "a" and "b", and an empty string gives an empty list. Spaces are kept, so "a, b"
// yields " b" as its second code.
QStringList KJSPageArgs::codes(const QString& adCode)
{
    return adCode.split(kCodeSeparator, Qt::SkipEmptyParts);
}
