/*
 * Walks a QVariant tree by recursion: the type id picks the case, scalars convert directly, and
 * lists and maps call the same function for their elements.
 */
#include "vmolite/web/convertjsonhelper.h"

#include <QVariantList>
#include <QVariantMap>

Json::Value ConvertJsonHelper::variantToJson(const QVariant& value)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        return Json::Value(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
        return Json::Value(value.toInt());
    case QMetaType::UInt:
        return Json::Value(value.toUInt());
    case QMetaType::LongLong:
        // The cast names JsonCpp's own 64-bit type; qlonglong may be a distinct type, and the
        // constructor overloads would then be ambiguous.
        return Json::Value(static_cast<Json::Int64>(value.toLongLong()));
    case QMetaType::ULongLong:
        return Json::Value(static_cast<Json::UInt64>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Json::Value(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Json::Value(value.toString().toStdString());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json::Value array(Json::arrayValue);
        for (const QVariant& item : value.toList())
            array.append(variantToJson(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        Json::Value object(Json::objectValue);
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[it.key().toStdString()] = variantToJson(it.value());
        return object;
    }
    // An invalid variant ends here too. The null still takes its place, so a list keeps its length
    // and a map its key.
    default:
        return Json::Value();
    }
}
