/*
 * Keeps keyed values in a flat vector and finds them through a sorted map from key to vector
 * position. Every write goes through store(), which keeps the two containers in step. The typed
 * getters share one path: readValue() copies the stored value out, then the getter converts that
 * copy, so a read never changes what is held. A missing, empty or null value yields the caller's
 * default, while a value that cannot be converted yields the type's zero value instead.
 */
#include "webbridge/kjsonvalue.h"

#include "win/comptr.h"

#include <atomic>
#include <new>

namespace {

std::atomic<int> g_live{0};

// Handled as text beside the standard string types, so getString() reads it through text() without
// a conversion.
constexpr VARTYPE kCoreText = 0x800D;

bool isTextKind(VARTYPE vt)
{
    return vt == VT_BSTR || vt == VT_LPSTR || vt == VT_LPWSTR || vt == kCoreText;
}

} // namespace

HRESULT KJSONValue::create(IJSONValue** out)
{
    // The allocation does not throw, so running out of memory reaches the caller as E_OUTOFMEMORY
    // with a null object.
    if (!out)
        return E_POINTER;
    *out = new (std::nothrow) KJSONValue;
    return *out ? S_OK : E_OUTOFMEMORY;
}

KJSONValue::KJSONValue()
    : KJCUnknownWarp<KJSONValueSetters, IJSONValueBase>(1)
{
    ++g_live;
}

KJSONValue::~KJSONValue()
{
    clear();
    --g_live;
}

int KJSONValue::liveCount()
{
    return g_live;
}

// Counts keys, so it is half of entryCount().
std::int32_t KJSONValue::count()
{
    return m_index.size();
}

// Walks the map, so items come in key order, the same order getKeys() gives, and not in order of
// insertion. Each non-null array needs room for min(max, count()) elements; elements past the last
// item are left untouched, and a max of zero or less writes nothing.
HRESULT KJSONValue::getItems(int max, KJSVariant* keys, KJSVariant* values)
{
    int i = 0;
    for (auto it = m_index.cbegin(); it != m_index.cend() && i < max; ++it, ++i) {
        if (keys)
            keys[i].setString(it.key());
        if (values)
            values[i] = KJSVariant(m_entries[std::size_t(it.value())]);
    }
    return S_OK;
}

// Both containers must be emptied together, because a leftover position would point past the end
// of the vector.
HRESULT KJSONValue::clear()
{
    m_index.clear();
    m_entries.clear();
    return S_OK;
}

// Appends to the list, so keys already in it stay.
HRESULT KJSONValue::getKeys(QStringList* keys)
{
    if (keys)
        keys->append(m_index.keys());
    return S_OK;
}

bool KJSONValue::hasKey(const QString& key)
{
    return m_index.contains(key);
}

HRESULT KJSONValue::getVariant(const QString& key, VARIANT* out)
{
    if (!out)
        return E_FAIL;
    const auto found = m_index.constFind(key);
    // A missing key still resets the output to VT_EMPTY. VariantClear reads the old type first, so
    // the caller must pass an initialized VARIANT.
    if (found == m_index.cend()) {
        VariantClear(out);
        VariantInit(out);
        return E_FAIL;
    }
    KJSVariant copy(m_entries[std::size_t(found.value())]);
    copy.detach(out);
    return S_OK;
}

// Replacing a value reuses its slot, so positions held by the map stay valid. A new key appends
// its name and then its value: with two keys held the vector has 4 entries, the name goes to 4,
// the value to 5, and the map records before + 1 = 5.
void KJSONValue::store(const QString& key, KJSVariant value)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_entries[std::size_t(found.value())] = std::move(value);
        return;
    }
    const qint64 before = qint64(m_entries.size());
    KJSVariant name;
    name.setString(key);
    m_entries.push_back(std::move(name));
    m_entries.push_back(std::move(value));
    m_index.insert(key, before + 1);
}

HRESULT KJSONValue::setVariant(const QString& key, const VARIANT& value)
{
    KJSVariant copy;
    copy = value;
    store(key, std::move(copy));
    return S_OK;
}

HRESULT KJSONValue::getValue(const QString& key, KJSVariant* out)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.cend()) {
        if (out)
            out->clear();
        return E_FAIL;
    }
    if (out)
        *out = KJSVariant(m_entries[std::size_t(found.value())]);
    return S_OK;
}

HRESULT KJSONValue::setVariantValue(const QString& key, const KJSVariant& value)
{
    store(key, KJSVariant(value));
    return S_OK;
}

// Needs a non-null value, unlike getValue(), because the type is inspected after the lookup.
bool KJSONValue::readValue(const QString& key, KJSVariant* value)
{
    if (FAILED(getValue(key, value)))
        return false;
    return value->vt() != VT_EMPTY && value->vt() != VT_NULL;
}

bool KJSONValue::getBool(const QString& key, bool defaultValue)
{
    KJSVariant value;
    if (!readValue(key, &value))
        return defaultValue;
    // Once a value is present the default no longer applies: one that changeType() rejects gives
    // false even if the default is true.
    if (value.vt() != VT_BOOL && FAILED(value.changeType(VT_BOOL)))
        return false;
    // Compared with zero because VARIANT_TRUE is -1, not 1.
    return value.variant().boolVal != 0;
}

std::int32_t KJSONValue::getInt(const QString& key, std::int32_t defaultValue)
{
    KJSVariant value;
    if (!readValue(key, &value))
        return defaultValue;
    if (value.vt() != VT_I4 && FAILED(value.changeType(VT_I4)))
        return 0;
    return value.variant().lVal;
}

std::int64_t KJSONValue::getInt64(const QString& key, std::int64_t defaultValue)
{
    KJSVariant value;
    if (!readValue(key, &value))
        return defaultValue;
    if (value.vt() != VT_I8 && FAILED(value.changeType(VT_I8)))
        return 0;
    return value.variant().llVal;
}

double KJSONValue::getDouble(const QString& key, double defaultValue)
{
    KJSVariant value;
    if (!readValue(key, &value))
        return defaultValue;
    if (value.vt() != VT_R8 && FAILED(value.changeType(VT_R8)))
        return 0;
    return value.variant().dblVal;
}

QString KJSONValue::getString(const QString& key, const QString& defaultValue)
{
    KJSVariant value;
    if (!readValue(key, &value))
        return defaultValue;
    if (isTextKind(value.vt()))
        return value.text();
    // Core kinds that are not text are never converted; they give an empty string, not the
    // default.
    if (isCoreKind(value.vt()) || FAILED(value.changeType(VT_BSTR)))
        return QString();
    return value.text();
}

// The output is nulled before the lookup, so every later failure leaves it null. On success
// release() hands the reference to the caller, who must release it.
HRESULT KJSONValue::getObject(const QString& key, IJSONValue** out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    KJSVariant value;
    if (!readValue(key, &value))
        return E_FAIL;
    IUnknown* unknown = value.asUnknown();
    if (!unknown)
        return E_FAIL;
    win::ComPtr<IJSONValue> object = win::ComPtr<IUnknown>::share(unknown).query<IJSONValue>(IID_IJSONValue);
    if (!object)
        return E_FAIL;
    *out = object.release();
    return S_OK;
}
