#pragma once

// Who owns what, for every interface and value crossing between the module and
// the JavaScript core:
//  1. A VARIANT of type VT_UNKNOWN or VT_DISPATCH owns one reference. A BSTR in a
//     plain VARIANT is that VARIANT's; in a KJSVariant it belongs to the shared
//     string owner, never to the VARIANT.
//  2. Copy-constructing a KJSVariant (and the shared reads and writes of
//     KJSONValue) shares the string owner; interfaces get one more reference and
//     arrays are copied, never copied bit for bit.
//  3. Assignment makes an own copy (a new BSTR, VariantCopy, SafeArrayCopy), also
//     when a variant is assigned to itself.
//  4. Adopting a plain VARIANT is a move: its buffer or reference is taken over
//     and the source is left empty.
//  5. Detaching hands a caller-owned copy into a plain VARIANT, which must be
//     initialised (it is cleared first).
//  6. asUnknown answers a borrowed pointer; whoever keeps it takes a reference.
//  7. An out pointer of QueryInterface or getObject holds one reference for the
//     caller, and is null on failure.
//  8. A new object starts with one reference, its creator's.
// Module code holds every interface in a ComPtr; raw AddRef/Release appear only
// inside IUnknown implementations.

#include "win/oleauto.h"

#include <utility>

namespace win {

template <class T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(const ComPtr& other)
        : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr))
    {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    // Takes over the reference the caller holds.
    static ComPtr adopt(T* ptr)
    {
        ComPtr result;
        result.m_ptr = ptr;
        return result;
    }
    // Adds a reference of its own.
    static ComPtr share(T* ptr)
    {
        if (ptr)
            ptr->AddRef();
        return adopt(ptr);
    }

    // A new owner of interface U, or an empty one when the object has none.
    template <class U> ComPtr<U> query(REFIID iid) const
    {
        void* out = nullptr;
        if (!m_ptr || FAILED(m_ptr->QueryInterface(iid, &out)))
            return ComPtr<U>();
        return ComPtr<U>::adopt(static_cast<U*>(out));
    }

    void reset()
    {
        if (T* ptr = std::exchange(m_ptr, nullptr))
            ptr->Release();
    }
    // Gives the reference to the caller.
    T* release() { return std::exchange(m_ptr, nullptr); }

    // For out parameters: the old value is released first.
    T** put()
    {
        reset();
        return &m_ptr;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace win
