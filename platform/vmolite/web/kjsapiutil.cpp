/*
 * Translates between the JavaScript core's values and Qt variants, and builds the answer object
 * for a call. Reading goes through readValue() and readMap(), which call each other and share a
 * path of the containers now open; it stops deep nesting and cycles. Writing mirrors this with
 * coreValue(), coreObject() and coreList(). A failed read gives up the whole result, while a value
 * of an unsupported type just becomes an empty variant.
 */
#include "vmolite/web/kjsapiutil.h"

#include "host/kjspageobject.h"
#include "vmolite/web/ijsfunction.h"
#include "win/comptr.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantList>

#include <cmath>
#include <vector>

namespace {

const QString kSuccessKey = QStringLiteral("success");
const QString kOriginKey = QStringLiteral("origin");
const QString kDataKey = QStringLiteral("data");

// The objects being read, outermost first: a value found among them is a cycle.
using Path = std::vector<IUnknown*>;

bool readMap(IJSONValue* object, Path& path, QVariantMap* out);

// False means that nesting is too deep or an object contains itself, and it travels up through
// every level. An unknown type is no failure.
bool readValue(const VARIANT& value, Path& path, QVariant* out)
{
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        *out = QVariant();
        return true;
    case VT_BOOL:
        *out = value.boolVal != VARIANT_FALSE;
        return true;
    case VT_I4:
        *out = int(value.lVal);
        return true;
    case VT_I8:
        *out = qlonglong(value.llVal);
        return true;
    case VT_R8:
        *out = value.dblVal;
        return true;
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR: {
        KJSVariant text(value);
        *out = text.text();
        return true;
    }
    // The length comes from the string's own count, so a zero character inside does not end the
    // text.
    case 0x800D: // the core's own counted text
        *out = QString::fromUtf16(value.bstrVal, int(SysStringLen(value.bstrVal)));
        return true;
    case VT_BYREF | VT_VARIANT:
        if (!value.pvarVal) {
            *out = QVariant();
            return true;
        }
        return readValue(*value.pvarVal, path, out);
    case VT_SAFEARRAY: {
        // The path's size is the number of containers around this one, so arrays and objects use
        // up the same depth limit.
        if (path.size() >= std::size_t(KJSApiUtil::MaxDepth))
            return false;
        QVariantList items;
        // Stays -1 when there is no array or its bound cannot be read, which gives an empty list.
        // An upper bound of 2 reads items 0, 1 and 2; indexes are taken to start at 0.
        LONG upper = -1;
        if (value.parray && SUCCEEDED(SafeArrayGetUBound(value.parray, 1, &upper))) {
            // An array has no identity to compare. The null entry counts towards the depth and
            // matches no object, as readMap() looks for a non-null pointer.
            path.push_back(nullptr);
            for (LONG i = 0; i <= upper; ++i) {
                VARIANT item;
                VariantInit(&item);
                QVariant read;
                const bool good =
                    SUCCEEDED(SafeArrayGetElement(value.parray, &i, &item)) && readValue(item, path, &read);
                // Cleared before the result is checked, so the element's copy is freed on the
                // failing path too.
                VariantClear(&item);
                if (!good) {
                    path.pop_back();
                    return false;
                }
                items.append(read);
            }
            path.pop_back();
        }
        *out = items;
        return true;
    }
    // Both types can be read through punkVal: the union's members share storage and IDispatch
    // derives from IUnknown.
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        *out = QVariant();
        if (!value.punkVal)
            return true;
        const win::ComPtr<IUnknown> unknown = win::ComPtr<IUnknown>::share(value.punkVal);
        const win::ComPtr<IJSONValue> object = unknown.query<IJSONValue>(IID_IJSONValue);
        if (!object)
            return true; // a function or another interface: nothing a map can hold
        QVariantMap map;
        if (!readMap(object.get(), path, &map))
            return false;
        *out = map;
        return true;
    }
    default:
        *out = QVariant();
        return true;
    }
}

bool readMap(IJSONValue* object, Path& path, QVariantMap* out)
{
    // Identity is the IUnknown pointer, whichever interface the object came through.
    const win::ComPtr<IUnknown> identity =
        win::ComPtr<IJSONValue>::share(object).query<IUnknown>(IID_IUnknown);
    IUnknown* self = identity ? identity.get() : static_cast<IUnknown*>(object);
    if (path.size() >= std::size_t(KJSApiUtil::MaxDepth))
        return false;
    // Only enclosing objects count. If x stands under both "a" and "b" it is read twice, since the
    // path drops it after the first; if x holds itself, the read fails.
    for (IUnknown* outer : path) {
        if (outer == self)
            return false;
    }
    path.push_back(self);
    QStringList keys;
    object->getKeys(&keys);
    QVariantMap map;
    for (const QString& key : keys) {
        KJSVariant item;
        // A key whose value cannot be fetched is left out, whereas a value that is fetched but
        // fails to read ends the whole map.
        if (FAILED(object->getValue(key, &item)))
            continue;
        QVariant read;
        if (!readValue(item.variant(), path, &read)) {
            path.pop_back();
            return false;
        }
        map.insert(key, read);
    }
    // Each exit after the push must pop, or the object would look like an ancestor of its later
    // siblings.
    path.pop_back();
    *out = map;
    return true;
}

// Declared early because objects and lists convert their items through it, and it calls them in
// turn for nested ones.
KJSVariant coreValue(const QVariant& value);

win::ComPtr<KJsPageObject> coreObject(const QVariantMap& map)
{
    win::ComPtr<KJsPageObject> object = win::ComPtr<KJsPageObject>::adopt(KJsPageObject::create());
    // The null pointer is passed on: coreValue() then leaves its result as constructed, and
    // variantMapToV8JsonValue() returns null.
    if (!object)
        return object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object->setVariantValue(it.key(), coreValue(it.value()));
    return object;
}

KJSVariant coreList(const QVariantList& items)
{
    std::vector<KJSVariant> values;
    values.reserve(std::size_t(items.size()));
    for (const QVariant& item : items)
        values.push_back(coreValue(item));
    KJSVariant value;
    value.setArray(values);
    return value;
}

KJSVariant coreValue(const QVariant& value)
{
    KJSVariant result;
    switch (int(value.userType())) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        result.setNull();
        return result;
    case QMetaType::Bool:
        result.setBool(value.toBool());
        return result;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
        result.setInt(value.toInt());
        return result;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        // Unsigned 32-bit values go this way because they may not fit a signed one: 4000000000 is
        // above 2147483647.
        result.setInt64(value.toLongLong());
        return result;
    case QMetaType::Double:
    case QMetaType::Float: {
        // JSON numbers come as doubles; whole ones read back as integers. The
        // range is checked first: casting a double outside it is undefined.
        const double number = value.toDouble();
        // 3.0 becomes the integer 3, while 2.5 and 3000000000.0 stay doubles. NaN fails the
        // comparisons and stays a double too.
        if (number >= -2147483648.0 && number <= 2147483647.0 && number == std::trunc(number))
            result.setInt(std::int32_t(number));
        else
            result.setDouble(number);
        return result;
    }
    case QMetaType::QVariantMap: {
        const win::ComPtr<KJsPageObject> object = coreObject(value.toMap());
        if (object)
            result.setDispatch(object.get());
        return result;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return coreList(value.toList());
    // The Qt JSON types are unpacked into plain variants and sent through again, so their numbers
    // and nested values follow the same rules.
    case QMetaType::QJsonObject:
        return coreValue(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonArray:
        return coreValue(value.toJsonArray().toVariantList());
    case QMetaType::QJsonValue:
        return coreValue(value.toJsonValue().toVariant());
    default:
        // Types without a case of their own are written as text; one that QVariant cannot turn
        // into text gives an empty string.
        if (value.isNull()) {
            result.setNull();
            return result;
        }
        result.setString(value.toString());
        return result;
    }
}

} // namespace

QVariantMap KJSApiUtil::v8JsonValueToQVariantMap(IJSONValue* value, bool* ok)
{
    QVariantMap map;
    Path path;
    // A null `value` counts as a failed read. An empty map alone does not tell failure from an
    // empty object; `ok` does.
    const bool read = value && readMap(value, path, &map);
    if (ok)
        *ok = read;
    return read ? map : QVariantMap();
}

IJSONValue* KJSApiUtil::variantMapToV8JsonValue(const QVariantMap& map)
{
    // Gives up the smart pointer's reference, so the caller must release the object.
    return coreObject(map).release();
}

void KJSApiUtil::setRetVal(KJSVariant& result, VARIANT_BOOL success, const QString& origin, IJSONValue* value)
{
    // Cleared first, so no earlier value remains if the answer object cannot be created.
    result.clear();
    const win::ComPtr<KJsPageObject> answer = win::ComPtr<KJsPageObject>::adopt(KJsPageObject::create());
    if (!answer)
        return;
    answer->setBool(kSuccessKey, success != VARIANT_FALSE);
    answer->setString(kOriginKey, origin);
    // Without a value the "data" key is absent, not null: the answer then holds just "success" and
    // "origin".
    if (value) {
        KJSVariant data;
        data.setDispatch(value);
        answer->setVariantValue(kDataKey, data);
    }
    result.setDispatch(answer.get());
}
