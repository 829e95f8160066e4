/*
 * Implements a page's object as a map from key to variant behind IJSONValue, with a reference
 * count that starts with the creator's reference. The raw getters report a missing key with
 * E_FAIL. The typed getters go through converted() instead, and separate an absent value, which
 * gives the caller's default, from one that does not convert, which gives zero, false or the text
 * of a cleared value.
 */
#include "host/kjspageobject.h"

#include "testing/jscoretesting.h"
#include "win/comptr.h"

#include <new>

KJsPageObject* KJsPageObject::create()
{
    // Null when memory runs out; KJsPageDriver::pageValue checks for it.
    return new (std::nothrow) KJsPageObject;
}

KJsPageObject::KJsPageObject()
{
    platform::testing::jscore::pageObjectCreated();
}

KJsPageObject::~KJsPageObject()
{
    platform::testing::jscore::pageObjectDestroyed();
}

HRESULT KJsPageObject::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IJSONValueBase || iid == IID_IJSONValue) {
        *out = static_cast<IJSONValue*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG KJsPageObject::AddRef()
{
    return ++m_refs;
}

ULONG KJsPageObject::Release()
{
    // Read into a local, since the member is gone after the delete.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

std::int32_t KJsPageObject::count()
{
    return m_values.size();
}

HRESULT KJsPageObject::getItems(int max, KJSVariant* keys, KJSVariant* values)
{
    int i = 0;
    // Writes at most `max` entries, so each array passed needs room for the smaller of `max` and
    // count(). Either array may be null to skip that half, and the number written is not returned.
    for (auto it = m_values.cbegin(); it != m_values.cend() && i < max; ++it, ++i) {
        if (keys)
            keys[i].setString(it.key());
        if (values)
            values[i] = it.value();
    }
    return S_OK;
}

HRESULT KJsPageObject::clear()
{
    m_values.clear();
    return S_OK;
}

HRESULT KJsPageObject::getKeys(QStringList* keys)
{
    if (!keys)
        return E_POINTER;
    // Appends, so entries already in the caller's list stay in front.
    keys->append(m_values.keys());
    return S_OK;
}

bool KJsPageObject::hasKey(const QString& key)
{
    return m_values.contains(key);
}

HRESULT KJsPageObject::getVariant(const QString& key, VARIANT* out)
{
    if (!out)
        return E_POINTER;
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        // Reads the old content of `out`, which must therefore be an initialised variant.
        // VariantClear leaves kinds it does not know untouched, and the VariantInit after it makes
        // `out` empty in that case too.
        VariantClear(out);
        VariantInit(out);
        return E_FAIL;
    }
    // Detaching from a copy leaves the map's own value in place; the caller has to clear what it
    // receives.
    KJSVariant copy(found.value());
    copy.detach(out);
    return S_OK;
}

HRESULT KJsPageObject::setVariant(const QString& key, const VARIANT& value)
{
    m_values[key] = value;
    return S_OK;
}

HRESULT KJsPageObject::getValue(const QString& key, KJSVariant* out)
{
    if (!out)
        return E_POINTER;
    const auto found = m_values.constFind(key);
    // Only a missing key fails; a stored null or empty value is returned with S_OK.
    if (found == m_values.cend()) {
        out->clear();
        return E_FAIL;
    }
    *out = KJSVariant(found.value());
    return S_OK;
}

HRESULT KJsPageObject::setVariantValue(const QString& key, const KJSVariant& value)
{
    m_values.insert(key, KJSVariant(value));
    return S_OK;
}

// `found` must not be null. It means that a value other than empty or null is stored, not that the
// conversion worked; after a failed conversion it stays true and the result is empty, which
// getters detect by the type.
KJSVariant KJsPageObject::converted(const QString& key, VARTYPE vt, bool* found)
{
    KJSVariant value;
    const auto it = m_values.constFind(key);
    *found = it != m_values.cend() && it.value().vt() != VT_EMPTY && it.value().vt() != VT_NULL;
    if (*found && FAILED(value.changeType(vt, &it.value().variant())))
        value.clear();
    return value;
}

bool KJsPageObject::getBool(const QString& key, bool defaultValue)
{
    bool found = false;
    const KJSVariant value = converted(key, VT_BOOL, &found);
    // Any nonzero boolVal is true, since VARIANT_TRUE is -1.
    return found ? value.vt() == VT_BOOL && value.variant().boolVal != 0 : defaultValue;
}

std::int32_t KJsPageObject::getInt(const QString& key, std::int32_t defaultValue)
{
    bool found = false;
    const KJSVariant value = converted(key, VT_I4, &found);
    // With a default of 7, a missing key or a stored null gives 7, while a stored value that
    // cannot become an integer gives 0.
    return found ? (value.vt() == VT_I4 ? value.variant().lVal : 0) : defaultValue;
}

std::int64_t KJsPageObject::getInt64(const QString& key, std::int64_t defaultValue)
{
    bool found = false;
    const KJSVariant value = converted(key, VT_I8, &found);
    return found ? (value.vt() == VT_I8 ? value.variant().llVal : 0) : defaultValue;
}

double KJsPageObject::getDouble(const QString& key, double defaultValue)
{
    bool found = false;
    const KJSVariant value = converted(key, VT_R8, &found);
    return found ? (value.vt() == VT_R8 ? value.variant().dblVal : 0) : defaultValue;
}

QString KJsPageObject::getString(const QString& key, const QString& defaultValue)
{
    bool found = false;
    const KJSVariant value = converted(key, VT_BSTR, &found);
    return found ? value.text() : defaultValue;
}

HRESULT KJsPageObject::getObject(const QString& key, IJSONValue** out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    // `out` is already null here, so the failure paths below leave no stale pointer behind.
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return E_FAIL;
    KJSVariant value(it.value());
    // A stored value that is not an object with IJSONValue fails like a missing key. On success
    // release() passes the reference from the query to the caller, who must release it.
    win::ComPtr<IJSONValue> object =
        win::ComPtr<IUnknown>::share(value.asUnknown()).query<IJSONValue>(IID_IJSONValue);
    if (!object)
        return E_FAIL;
    *out = object.release();
    return S_OK;
}
