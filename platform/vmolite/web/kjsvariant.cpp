#include "vmolite/web/kjsvariant.h"

#include <utility>

namespace {

constexpr VARTYPE kCoreText = 0x800D; // the core's string kind that reads as text
constexpr VARTYPE kCoreBlock = 0x8007;

void freeBuffer(OLECHAR* buffer)
{
    SysFreeString(buffer);
}

BSTR copyBuffer(BSTR buffer)
{
    return SysAllocStringLen(buffer, SysStringLen(buffer));
}

} // namespace

bool KJSVariant::isOwnerHeldKind(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
    case 0x8002:
    case 0x8003:
    case kCoreBlock:
    case kCoreText:
    case 0x800E:
        return true;
    default:
        return false;
    }
}

KJSVariant::KJSVariant()
{
    VariantInit(&m_value);
}

KJSVariant::KJSVariant(const KJSVariant& other)
    : m_value(other.m_value)
    , m_owner(other.m_owner)
{
    const VARTYPE vt = other.m_value.vt;
    if (isOwnerHeldKind(vt) || isCoreKind(vt) || (vt & VT_BYREF))
        return;
    m_owner.reset();
    if (vt == VT_SAFEARRAY) {
        if (other.m_value.parray && FAILED(SafeArrayCopy(other.m_value.parray, &m_value.parray)))
            setOutOfMemory();
        return;
    }
    VariantInit(&m_value);
    const HRESULT hr = VariantCopy(&m_value, &other.m_value);
    if (FAILED(hr)) {
        m_value.vt = VT_ERROR;
        m_value.scode = hr;
    }
}

KJSVariant::KJSVariant(KJSVariant&& other) noexcept
    : m_value(other.m_value)
    , m_owner(std::move(other.m_owner))
{
    VariantInit(&other.m_value);
    other.m_owner.reset();
}

KJSVariant::KJSVariant(const VARIANT& value)
{
    VariantInit(&m_value);
    assignCopy(value, nullptr);
}

KJSVariant::~KJSVariant()
{
    clear();
}

KJSVariant& KJSVariant::operator=(const KJSVariant& other)
{
    // Built aside first: the source may be this very variant.
    KJSVariant copy;
    copy.assignCopy(other.m_value, &other.m_owner);
    swap(copy);
    return *this;
}

KJSVariant& KJSVariant::operator=(const VARIANT& value)
{
    KJSVariant copy;
    copy.assignCopy(value, nullptr);
    swap(copy);
    return *this;
}

KJSVariant& KJSVariant::operator=(KJSVariant&& other) noexcept
{
    if (this != &other) {
        KJSVariant taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void KJSVariant::swap(KJSVariant& other) noexcept
{
    std::swap(m_value, other.m_value);
    m_owner.swap(other.m_owner);
}

void KJSVariant::assignCopy(const VARIANT& source, const std::shared_ptr<OLECHAR>* sourceOwner)
{
    clear();
    const VARTYPE vt = source.vt;
    if (isCoreKind(vt)) {
        m_value = source;
        // The buffer stays alive for as long as either variant uses it.
        if (sourceOwner && isOwnerHeldKind(vt))
            m_owner = *sourceOwner;
        return;
    }
    if (vt & VT_BYREF) {
        m_value = source;
        return;
    }
    if (vt == VT_BSTR) {
        if (!source.bstrVal) {
            m_value.vt = VT_BSTR;
            m_value.bstrVal = nullptr;
            return;
        }
        BSTR copy = copyBuffer(source.bstrVal);
        if (!copy) {
            if (SysStringLen(source.bstrVal) > 0)
                setOutOfMemory();
            else
                m_value.vt = VT_BSTR;
            return;
        }
        takeBuffer(VT_BSTR, copy);
        return;
    }
    if (vt == VT_SAFEARRAY) {
        m_value.vt = VT_SAFEARRAY;
        if (source.parray && FAILED(SafeArrayCopy(source.parray, &m_value.parray)))
            setOutOfMemory();
        return;
    }
    const HRESULT hr = VariantCopy(&m_value, &source);
    if (FAILED(hr)) {
        m_value.vt = VT_ERROR;
        m_value.scode = hr;
    }
}

void KJSVariant::setOutOfMemory()
{
    m_owner.reset();
    VariantInit(&m_value);
    m_value.vt = VT_ERROR;
    m_value.scode = E_OUTOFMEMORY;
}

void KJSVariant::takeBuffer(VARTYPE vt, BSTR buffer)
{
    m_value.vt = vt;
    m_value.bstrVal = buffer;
    if (buffer)
        m_owner.reset(buffer, &freeBuffer);
}

void KJSVariant::adopt(VARIANT* source)
{
    if (!source)
        return;
    if (source == &m_value)
        return;
    clear();
    if (source->vt == VT_BSTR) {
        takeBuffer(VT_BSTR, source->bstrVal);
    } else {
        // A move: the reference, array or bits are taken over as they are.
        m_value = *source;
    }
    VariantInit(source);
}

void KJSVariant::clear()
{
    const VARTYPE vt = m_value.vt;
    if (isOwnerHeldKind(vt) || isCoreKind(vt)) {
        VariantInit(&m_value);
    } else if (vt == VT_SAFEARRAY) {
        SafeArrayDestroy(m_value.parray);
        VariantInit(&m_value);
    } else {
        VariantClear(&m_value);
    }
    m_owner.reset();
}

const OLECHAR* KJSVariant::asString()
{
    switch (m_value.vt) {
    case VT_BSTR:
    case kCoreText:
        return m_value.bstrVal;
    case VT_LPWSTR:
        return m_value.pwszVal;
    default:
        break;
    }
    if (m_value.vt & 0x8000)
        return nullptr;
    if (FAILED(changeType(VT_BSTR)))
        return nullptr;
    return m_value.bstrVal;
}

void KJSVariant::setString(const OLECHAR* text, UINT length)
{
    clear();
    m_value.vt = VT_BSTR;
    if (!text)
        return;
    BSTR buffer = SysAllocStringLen(text, length);
    if (!buffer) {
        if (length > 0)
            setOutOfMemory();
        return;
    }
    takeBuffer(VT_BSTR, buffer);
}

void KJSVariant::setString(const QString& text)
{
    // An empty text is an empty string, not a null one.
    const OLECHAR* data = text.isEmpty() ? u"" : reinterpret_cast<const OLECHAR*>(text.utf16());
    setString(data, UINT(text.size()));
}

HRESULT KJSVariant::changeType(VARTYPE vt, const VARIANT* other)
{
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, other ? other : &m_value, 0, vt);
    if (FAILED(hr))
        return hr;
    clear();
    adopt(&converted);
    return S_OK;
}

IUnknown* KJSVariant::asUnknown()
{
    const VARTYPE vt = m_value.vt;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH)
        return m_value.punkVal;
    if (vt == (VT_BYREF | VT_VARIANT) && m_value.pvarVal &&
        (m_value.pvarVal->vt == VT_UNKNOWN || m_value.pvarVal->vt == VT_DISPATCH))
        return m_value.pvarVal->punkVal;
    if (FAILED(changeType(VT_UNKNOWN)))
        return nullptr;
    return m_value.punkVal;
}

void KJSVariant::detach(VARIANT* target)
{
    if (!target)
        return;
    VariantClear(target);
    VariantInit(target);
    if (isOwnerHeldKind(m_value.vt)) {
        target->vt = m_value.vt;
        if (m_value.bstrVal) {
            target->bstrVal = copyBuffer(m_value.bstrVal);
            if (!target->bstrVal) {
                target->vt = VT_ERROR;
                target->scode = E_OUTOFMEMORY;
            }
        }
    } else {
        *target = m_value;
    }
    VariantInit(&m_value);
    m_owner.reset();
}

void KJSVariant::setNull()
{
    clear();
    m_value.vt = VT_NULL;
}

void KJSVariant::setBool(bool value)
{
    clear();
    m_value.vt = VT_BOOL;
    m_value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void KJSVariant::setInt(std::int32_t value)
{
    clear();
    m_value.vt = VT_I4;
    m_value.lVal = value;
}

void KJSVariant::setInt64(std::int64_t value)
{
    clear();
    m_value.vt = VT_I8;
    m_value.llVal = value;
}

void KJSVariant::setDouble(double value)
{
    clear();
    m_value.vt = VT_R8;
    m_value.dblVal = value;
}

void KJSVariant::setUnknown(IUnknown* value)
{
    clear();
    m_value.vt = VT_UNKNOWN;
    m_value.punkVal = value;
    if (value)
        value->AddRef();
}

void KJSVariant::setArray(const std::vector<KJSVariant>& items)
{
    clear();
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(items.size()));
    if (!array)
        return;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LONG index = LONG(i);
        SafeArrayPutElement(array, &index, &items[i].variant());
    }
    m_value.vt = VT_SAFEARRAY;
    m_value.parray = array;
}

void KJSVariant::setDispatch(IUnknown* value)
{
    clear();
    m_value.vt = VT_DISPATCH;
    m_value.punkVal = value;
    if (value)
        value->AddRef();
}

void KJSVariant::setCoreBuffer(VARTYPE kind, const OLECHAR* data, UINT length)
{
    clear();
    if (!isOwnerHeldKind(kind) || kind == VT_BSTR)
        return;
    BSTR buffer = SysAllocStringLen(data, length);
    if (!buffer) {
        setOutOfMemory();
        return;
    }
    takeBuffer(kind, buffer);
}

QString KJSVariant::text() const
{
    switch (m_value.vt) {
    case VT_BSTR:
    case kCoreText:
        return m_value.bstrVal ? QString::fromUtf16(m_value.bstrVal, int(SysStringLen(m_value.bstrVal)))
                               : QString(QLatin1String(""));
    case VT_LPWSTR:
        return QString::fromUtf16(m_value.pwszVal ? m_value.pwszVal : u"");
    case VT_LPSTR:
        return QString::fromUtf8(m_value.pszVal ? m_value.pszVal : "");
    default:
        return QString();
    }
}
