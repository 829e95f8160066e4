/*
 * Implements OLE Automation strings, variants and arrays on the ordinary heap. Conversions run
 * through convert, which builds its result in a separate VARIANT before VariantChangeType replaces
 * the destination. Copying, clearing and the array functions call one another, because array
 * elements are VARIANTs that may own strings, interfaces or further arrays. Kinds picked out by
 * isCoreKind are refused by clear, copy and conversion alike. String and array creation and
 * release are reported to the testing hooks, which can also make a string allocation fail.
 */
#include "win/oleauto.h"

#include "testing/oletesting.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace ole = platform::testing::ole;

// The array owns what its elements hold; SafeArrayDestroy clears them before deleting it.
// SafeArrayCreateVector accepts just VT_VARIANT and a lower bound of 0, so an index is used
// directly as a position in items.
struct SAFEARRAY
{
    VARTYPE vt = VT_VARIANT;
    LONG lowerBound = 0;
    std::vector<VARIANT> items;
};

namespace {

// Keeps the byte length of a string within the 32-bit prefix.
constexpr std::size_t kMaxStringChars = 0x7FFFFFFEu / sizeof(OLECHAR);
constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);

// A BSTR points at its first character, and its byte length sits just before that, at the start of
// the allocated block. The text must not be null.
std::uint32_t* prefixOf(BSTR text)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - kPrefixBytes);
}

// Takes the length from the prefix instead of looking for a terminator, so embedded zeros are
// kept. A null BSTR reads as empty text.
QString textOf(BSTR text)
{
    return QString::fromUtf16(text, int(SysStringLen(text)));
}

BSTR allocText(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

// A number read from a scalar or a text; `integral` tells which member holds it.
struct Number
{
    bool integral = true;
    std::int64_t i = 0;
    double d = 0;
};

// Integers are tried first so that large ones keep all their digits: "9007199254740993" stays
// exact, where a double would end in 992. Text such as "1.5" then becomes a double, and blank text
// is a type mismatch, unlike VT_EMPTY, which counts as 0.
HRESULT parseNumber(const QString& text, Number* out)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong i = trimmed.toLongLong(&ok, 10);
    if (ok) {
        out->integral = true;
        out->i = i;
        return S_OK;
    }
    const double d = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        return DISP_E_TYPEMISMATCH;
    out->integral = false;
    out->d = d;
    return S_OK;
}

HRESULT numberOf(const VARIANT& src, Number* out)
{
    switch (src.vt) {
    case VT_EMPTY:
        *out = Number();
        return S_OK;
    case VT_I4:
        out->integral = true;
        out->i = src.lVal;
        return S_OK;
    case VT_I8:
        out->integral = true;
        out->i = src.llVal;
        return S_OK;
    case VT_BOOL:
        out->integral = true;
        // True counts as -1, the numeric value of VARIANT_TRUE, so converting a true boolean to
        // VT_I4 gives -1, not 1.
        out->i = src.boolVal ? -1 : 0;
        return S_OK;
    case VT_R8:
        out->integral = false;
        out->d = src.dblVal;
        return S_OK;
    case VT_BSTR:
        return parseNumber(textOf(src.bstrVal), out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toInteger(const Number& n, std::int64_t low, std::int64_t high, std::int64_t* out)
{
    if (n.integral) {
        if (n.i < low || n.i > high)
            return DISP_E_OVERFLOW;
        *out = n.i;
        return S_OK;
    }
    if (!std::isfinite(n.d))
        return DISP_E_OVERFLOW;
    // With halves going to the even neighbour, 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(n.d); // the default mode rounds half to even
    // The largest 64-bit integer has no exact double, but 2^63 does, so the upper test is "not
    // below 2^63". It must come before the cast, which is undefined for values out of range.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (rounded < -kTwoTo63 || rounded >= kTwoTo63)
        return DISP_E_OVERFLOW;
    const std::int64_t value = std::int64_t(rounded);
    if (value < low || value > high)
        return DISP_E_OVERFLOW;
    *out = value;
    return S_OK;
}

QString textOfNumber(const Number& n)
{
    if (n.integral)
        return QString::number(n.i);
    // Writes the fewest digits that read back as the same double, with a point as decimal sign
    // whatever the user's locale.
    return QLocale::c().toString(n.d, 'g', QLocale::FloatingPointShortest);
}

// The converted value, built in `out` (an empty VARIANT) without touching src.
HRESULT convert(const VARIANT& src, VARTYPE vt, VARIANT* out)
{
    // A reference is followed to the value it points at, and the conversion starts again there.
    if (src.vt == (VT_BYREF | VT_VARIANT))
        return src.pvarVal ? convert(*src.pvarVal, vt, out) : DISP_E_TYPEMISMATCH;
    if (isCoreKind(src.vt) || isCoreKind(vt))
        return DISP_E_BADVARTYPE;
    // Borrowed C strings become a temporary BSTR, so the cases below handle a single kind of text.
    // The temporary is freed whether or not the conversion succeeds.
    if (src.vt == VT_LPSTR || src.vt == VT_LPWSTR) {
        VARIANT text;
        VariantInit(&text);
        const QString s = src.vt == VT_LPSTR ? QString::fromUtf8(src.pszVal ? src.pszVal : "")
                                             : QString::fromUtf16(src.pwszVal ? src.pwszVal : u"");
        text.vt = VT_BSTR;
        text.bstrVal = allocText(s);
        // A null result for empty text is let through, because a null BSTR reads as empty too.
        if (!text.bstrVal && !s.isEmpty())
            return E_OUTOFMEMORY;
        const HRESULT hr = convert(text, vt, out);
        SysFreeString(text.bstrVal);
        return hr;
    }
    // An equal type needs no conversion, just a copy with its own ownership. This is also how
    // arrays and VT_DISPATCH values get through when their own type is asked for.
    if (src.vt == vt)
        return VariantCopy(out, &src);

    switch (vt) {
    case VT_BSTR: {
        QString text;
        // Booleans are written as words here, since numberOf would turn true into "-1".
        if (src.vt == VT_BOOL) {
            text = src.boolVal ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            Number n;
            const HRESULT hr = numberOf(src, &n);
            if (FAILED(hr))
                return hr;
            // VT_EMPTY gives empty text, not the "0" its number would produce.
            if (src.vt != VT_EMPTY)
                text = textOfNumber(n);
        }
        out->bstrVal = allocText(text);
        if (!out->bstrVal)
            return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
        return S_OK;
    }
    case VT_BOOL: {
        // Text other than these two words falls through to the numeric reading: "0" is false, "2"
        // is true, and "yes" is a type mismatch.
        if (src.vt == VT_BSTR) {
            const QString text = textOf(src.bstrVal).trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                out->vt = VT_BOOL;
                out->boolVal = VARIANT_TRUE;
                return S_OK;
            }
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                out->vt = VT_BOOL;
                out->boolVal = VARIANT_FALSE;
                return S_OK;
            }
        }
        Number n;
        const HRESULT hr = numberOf(src, &n);
        if (FAILED(hr))
            return hr;
        out->vt = VT_BOOL;
        out->boolVal = (n.integral ? n.i != 0 : n.d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case VT_I4:
    case VT_I8: {
        Number n;
        HRESULT hr = numberOf(src, &n);
        if (FAILED(hr))
            return hr;
        // The target type sets the limits: 2147483648 overflows VT_I4 but fits VT_I8.
        std::int64_t value = 0;
        if (vt == VT_I4)
            hr = toInteger(n, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), &value);
        else
            hr = toInteger(n, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max(), &value);
        if (FAILED(hr))
            return hr;
        out->vt = vt;
        if (vt == VT_I4)
            out->lVal = LONG(value);
        else
            out->llVal = value;
        return S_OK;
    }
    case VT_R8: {
        Number n;
        const HRESULT hr = numberOf(src, &n);
        if (FAILED(hr))
            return hr;
        out->vt = VT_R8;
        out->dblVal = n.integral ? double(n.i) : n.d;
        return S_OK;
    }
    case VT_UNKNOWN: {
        if (src.vt != VT_DISPATCH || !src.pdispVal)
            return DISP_E_TYPEMISMATCH;
        // QueryInterface already returns a reference for the caller; it passes to the result, so
        // no AddRef follows.
        void* unknown = nullptr;
        if (FAILED(src.pdispVal->QueryInterface(IID_IUnknown, &unknown)) || !unknown)
            return DISP_E_TYPEMISMATCH;
        out->vt = VT_UNKNOWN;
        out->punkVal = static_cast<IUnknown*>(unknown);
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT len)
{
    if (len > kMaxStringChars || ole::takeStringAllocationFailure())
        return nullptr;
    const std::size_t bytes = std::size_t(len) * sizeof(OLECHAR);
    // The block holds prefix, characters and a terminator. With two-byte characters, "abc" takes 4
    // + 6 + 2 = 12 bytes, and the prefix says 6 because the terminator isn't counted.
    char* block = static_cast<char*>(std::malloc(kPrefixBytes + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    *reinterpret_cast<std::uint32_t*>(block) = std::uint32_t(bytes);
    BSTR result = reinterpret_cast<BSTR>(block + kPrefixBytes);
    // Null text asks for a zero-filled buffer of the given length, which the caller can fill in
    // afterwards.
    if (text)
        std::memcpy(result, text, bytes);
    else
        std::memset(result, 0, bytes);
    result[len] = 0;
    ole::stringAllocated();
    return result;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    UINT len = 0;
    while (text[len])
        ++len;
    return SysAllocStringLen(text, len);
}

UINT SysStringLen(BSTR text)
{
    return text ? *prefixOf(text) / sizeof(OLECHAR) : 0;
}

void SysFreeString(BSTR text)
{
    // Null returns before the hook, so frees are counted just for strings that were allocated.
    if (!text)
        return;
    std::free(prefixOf(text));
    ole::stringFreed();
}

// Overwrites without releasing, so it suits fresh memory or a VARIANT whose content has been
// released or moved away. All-zero bytes mean VT_EMPTY.
void VariantInit(VARIANT* v)
{
    std::memset(v, 0, sizeof *v);
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    if (isCoreKind(v->vt))
        return DISP_E_BADVARTYPE;
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // IDispatch derives from IUnknown, so punkVal serves both kinds.
        if (v->punkVal)
            v->punkVal->Release();
        break;
    case VT_SAFEARRAY:
        SafeArrayDestroy(v->parray);
        break;
    default:
        // Scalars, by-reference values and borrowed C strings own nothing.
        break;
    }
    // Resetting to empty makes a second clear harmless.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src)
{
    if (!dst || !src)
        return E_INVALIDARG;
    if (isCoreKind(src->vt))
        return DISP_E_BADVARTYPE;
    if (dst == src)
        return S_OK;
    // The bitwise copy is enough for scalars. For owning kinds the switch then gives the copy its
    // own string, reference or array; a failure there returns with dst untouched.
    VARIANT copy = *src;
    switch (src->vt) {
    case VT_BSTR:
        if (src->bstrVal) {
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        }
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (src->punkVal)
            src->punkVal->AddRef();
        break;
    case VT_SAFEARRAY:
        if (src->parray) {
            const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        }
        break;
    default:
        break;
    }
    // The old value goes last because src may live inside it, for example as an element of the
    // array dst holds.
    const HRESULT cleared = VariantClear(dst);
    if (FAILED(cleared)) {
        // The destination was refused, so the finished copy is released here to avoid a leak.
        VariantClear(&copy);
        return cleared;
    }
    *dst = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dst, const VARIANT* src, USHORT flags, VARTYPE vt)
{
    Q_UNUSED(flags)
    if (!dst || !src)
        return E_INVALIDARG;
    VARIANT converted;
    VariantInit(&converted);
    // Converting into a temporary lets dst and src be the same VARIANT, and a failed conversion
    // leaves dst as it was.
    const HRESULT hr = convert(*src, vt, &converted);
    if (FAILED(hr))
        return hr;
    const HRESULT cleared = VariantClear(dst);
    if (FAILED(cleared)) {
        VariantClear(&converted);
        return cleared;
    }
    *dst = converted;
    return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count)
{
    if (vt != VT_VARIANT || lowerBound != 0)
        return nullptr;
    SAFEARRAY* array = new (std::nothrow) SAFEARRAY;
    if (!array)
        return nullptr;
    array->items.resize(count);
    // Elements start as VT_EMPTY, so the first SafeArrayPutElement can clear the old value like
    // any later one.
    for (VARIANT& item : array->items)
        VariantInit(&item);
    ole::arrayCreated();
    return array;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const void* value)
{
    if (!array || !index || !value)
        return E_INVALIDARG;
    // The negative test comes first, since the cast would turn -1 into a huge unsigned number.
    if (*index < 0 || std::size_t(*index) >= array->items.size())
        return DISP_E_BADINDEX;
    // The array stores its own copy and releases the element's previous value; the caller keeps
    // ownership of what it passed.
    return VariantCopy(&array->items[std::size_t(*index)], static_cast<const VARIANT*>(value));
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* value)
{
    if (!array || !index || !value)
        return E_INVALIDARG;
    if (*index < 0 || std::size_t(*index) >= array->items.size())
        return DISP_E_BADINDEX;
    VARIANT* out = static_cast<VARIANT*>(value);
    // The output may be uninitialised memory, so it is not cleared. A caller reusing a VARIANT
    // must clear it first, and must clear the returned copy later.
    VariantInit(out);
    return VariantCopy(out, &array->items[std::size_t(*index)]);
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upper)
{
    // Dimensions count from 1, and these arrays have one. Three elements give an upper bound of 2;
    // an empty array gives -1, so a loop from 0 up to the bound does nothing.
    if (!array || !upper || dim != 1)
        return E_INVALIDARG;
    *upper = LONG(array->items.size()) - 1;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Copying a null array succeeds and yields null.
    if (!array)
        return S_OK;
    SAFEARRAY* copy = SafeArrayCreateVector(array->vt, array->lowerBound, ULONG(array->items.size()));
    if (!copy)
        return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < array->items.size(); ++i) {
        const HRESULT hr = VariantCopy(&copy->items[i], &array->items[i]);
        if (FAILED(hr)) {
            // Elements not yet reached are still empty, so destroying the partial copy releases
            // just what was copied, and the caller's pointer stays null.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    for (VARIANT& item : array->items)
        VariantClear(&item);
    delete array;
    ole::arrayDestroyed();
    return S_OK;
}
