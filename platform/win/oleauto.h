#pragma once

// The OLE Automation subset the module and the host's JavaScript core exchange
// values in: fixed-width types (Linux `long` and `wchar_t` are wider than on
// Windows), counted strings, VARIANT with its copy, clear and conversion rules,
// and a small one-dimensional SAFEARRAY of VARIANTs.
//
// Conversions (VariantChangeType):
//   I4/I8/R8 -> BSTR   decimal text, '.' as separator, no locale
//   BOOL -> BSTR       "true" / "false"
//   BSTR -> BOOL       "true"/"false" (any case) or a number; else DISP_E_TYPEMISMATCH
//   BSTR -> I4/I8/R8   a number (whitespace around it allowed); else DISP_E_TYPEMISMATCH
//   number -> number   range-checked (DISP_E_OVERFLOW), R8 to integers rounds half to even
//   EMPTY -> ""/false/0; NULL, ERROR, SAFEARRAY and interfaces -> only to themselves
//   UNKNOWN/DISPATCH -> UNKNOWN  one more reference (DISPATCH through QueryInterface)
//   LPSTR (UTF-8) / LPWSTR -> BSTR and onwards as BSTR
//   BYREF|VARIANT      the referenced VARIANT is converted
//   the core's kinds 0x8001-0x800F, either side: DISP_E_BADVARTYPE
// A BSTR may hold NUL characters: its length always comes from SysStringLen.

#include <cstdint>

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using USHORT = std::uint16_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000Bu);

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I8 = 20,
    VT_SAFEARRAY = 27,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_TYPEMASK = 0x0FFF,
    VT_BYREF = 0x4000,
};

// The JavaScript core's own kinds: never cleared or copied by the functions below.
constexpr VARTYPE VT_CORE_FIRST = 0x8001;
constexpr VARTYPE VT_CORE_LAST = 0x800F;
constexpr bool isCoreKind(VARTYPE vt)
{
    return vt >= VT_CORE_FIRST && vt <= VT_CORE_LAST;
}

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

// {00000000-0000-0000-C000-000000000046}
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00020400-0000-0000-C000-000000000046}
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// No IDispatch operation is ever called: it marks an interface held as VT_DISPATCH.
struct IDispatch : IUnknown
{
protected:
    ~IDispatch() = default;
};

struct SAFEARRAY;
struct VARIANT;

struct VARIANT
{
    VARTYPE vt;
    USHORT wReserved1;
    USHORT wReserved2;
    USHORT wReserved3;
    union {
        std::int64_t llVal;
        LONG lVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        VARIANT* pvarVal;
        void* byref;
        char* pszVal;
        OLECHAR* pwszVal;
        struct
        {
            void* p0;
            void* p1;
        } record;
    };
};
static_assert(sizeof(VARIANT) == 24, "VARIANT keeps its 24-byte layout");

// Counted strings: len characters plus a terminating NUL after a length prefix.
// A null source gives zero-filled characters. Null on failure.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
BSTR SysAllocString(const OLECHAR* text); // up to the NUL
UINT SysStringLen(BSTR text);             // 0 for null
void SysFreeString(BSTR text);            // null is ignored

void VariantInit(VARIANT* v);
// BSTR freed, interface released, SAFEARRAY destroyed, then VT_EMPTY. The core's
// kinds are refused (DISP_E_BADVARTYPE) and left as they are.
HRESULT VariantClear(VARIANT* v);
// Clears dst, then an own copy: a new BSTR, one more reference, a copied array;
// by-reference values and scalars bit for bit. The core's kinds are refused.
HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);
// Converts src into dst (which may be src). dst is left untouched on failure.
HRESULT VariantChangeType(VARIANT* dst, const VARIANT* src, USHORT flags, VARTYPE vt);

// One-dimensional arrays of VARIANT, lower bound 0.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const void* value); // copies the VARIANT
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* value);       // copy into a VARIANT
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upper);
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
