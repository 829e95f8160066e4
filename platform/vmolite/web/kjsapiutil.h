#pragma once

#include "vmolite/web/ijsonvalue.h"

#include <QString>
#include <QVariantMap>

// The suite library's bridge between JavaScript values and Qt's.
class KJSApiUtil
{
public:
    // Objects nest no deeper than this in a page's JSON.
    static constexpr int MaxDepth = 32;

    // Reads any JSON value object through IJSONValue only: nested objects
    // become maps, arrays lists, strings, booleans and numbers themselves,
    // empty and null values null QVariants; page functions and other
    // interfaces are left out. `ok` (when given) is false for a null value,
    // an object nested deeper than MaxDepth or one that contains itself; the
    // map is then empty.
    static QVariantMap v8JsonValueToQVariantMap(IJSONValue* value, bool* ok = nullptr);

    // A new JSON value object of the JavaScript core holding `map` (maps
    // become nested objects, lists arrays); one reference, the caller's. Null
    // when it cannot be made.
    static IJSONValue* variantMapToV8JsonValue(const QVariantMap& map);

    // Makes `result` the answer a page reads: a new core object
    //   {"success": bool, "origin": text, "data": value}
    // held as VT_DISPATCH with its own reference ("data" is absent when
    // `value` is null). The caller keeps its reference to `value`.
    static void setRetVal(KJSVariant& result, VARIANT_BOOL success, const QString& origin, IJSONValue* value);
};
