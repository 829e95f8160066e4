#pragma once

// The value every argument, result and error text travels in between the
// JavaScript core and its extension objects: a VARIANT followed by a shared
// owner of its string buffer. The core and the module both make, copy and free
// these, which is why they live here and not in the module. Ownership rules:
// win/comptr.h.

#include "win/oleauto.h"

#include <QString>

#include <memory>
#include <vector>

class KJSVariant
{
public:
    KJSVariant();
    // Shares the string owner; interfaces get a reference, arrays are copied.
    KJSVariant(const KJSVariant& other);
    KJSVariant(KJSVariant&& other) noexcept;
    // An own copy of a plain VARIANT.
    explicit KJSVariant(const VARIANT& value);
    ~KJSVariant();

    // Own copies (a new buffer), also when assigned to itself.
    KJSVariant& operator=(const KJSVariant& other);
    KJSVariant& operator=(const VARIANT& value);
    KJSVariant& operator=(KJSVariant&& other) noexcept;

    // Takes over a plain VARIANT just produced by a conversion; the source is
    // left empty.
    void adopt(VARIANT* source);
    void clear();

    // The text of a string value; other values are converted in place to a
    // string first. Null for the core's other kinds and failed conversions.
    const OLECHAR* asString();
    // Null text gives a string value with a null buffer.
    void setString(const OLECHAR* text, UINT length);
    void setString(const QString& text);
    // Converts `other` (or this value) into `vt`; unchanged on failure.
    HRESULT changeType(VARTYPE vt, const VARIANT* other = nullptr);
    // A borrowed interface pointer; other values are converted to VT_UNKNOWN first.
    IUnknown* asUnknown();
    // Moves the value into a caller-owned, initialised VARIANT (cleared first).
    // Strings, also the core's owner-held kinds, get a new buffer the caller frees.
    void detach(VARIANT* target);

    void setNull();
    void setBool(bool value);
    void setInt(std::int32_t value);
    void setInt64(std::int64_t value);
    void setDouble(double value);
    // One more reference, held as VT_UNKNOWN or VT_DISPATCH.
    void setUnknown(IUnknown* value);
    void setDispatch(IUnknown* value);
    // An array of copies of `items` (VT_SAFEARRAY of VT_VARIANT); out of memory leaves it empty.
    void setArray(const std::vector<KJSVariant>& items);
    // One of the core's owner-held kinds with a new copy of `length` characters.
    void setCoreBuffer(VARTYPE kind, const OLECHAR* data, UINT length);

    const VARIANT& variant() const { return m_value; }
    VARTYPE vt() const { return m_value.vt; }
    // The text of an exact string kind, read without converting; null otherwise.
    QString text() const;

    // Kinds whose buffer the shared owner holds.
    static bool isOwnerHeldKind(VARTYPE vt);

private:
    void assignCopy(const VARIANT& source, const std::shared_ptr<OLECHAR>* sourceOwner);
    void setOutOfMemory();
    void takeBuffer(VARTYPE vt, BSTR buffer);
    void swap(KJSVariant& other) noexcept;

    VARIANT m_value;
    std::shared_ptr<OLECHAR> m_owner;
};

static_assert(sizeof(KJSVariant) == 40, "KJSVariant keeps its 40-byte layout");
