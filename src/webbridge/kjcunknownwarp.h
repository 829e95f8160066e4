/*
 * Answers QueryInterface for reference-counted objects: a known interface id yields the object's
 * `Interface` pointer with one more reference, an unknown one yields null and E_NOINTERFACE.
 */
#pragma once

#include "webbridge/kjcvl_refcountwarp.h"

// QueryInterface for IUnknown, the object's interface and its bases listed in `Bases`.
template <class Interface, class... Bases> class KJCUnknownWarp : public KJCVL_RefCountWarp<Interface>
{
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // With an empty `Bases` the fold is false, which leaves IUnknown and the interface itself.
        if (iid == IID_IUnknown || iid == Interface::interfaceId() ||
            ((iid == Bases::interfaceId()) || ...)) {
            *out = static_cast<Interface*>(this);
            // This reference belongs to the caller, who gives it back with Release.
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

protected:
    explicit KJCUnknownWarp(ULONG initial)
        : KJCVL_RefCountWarp<Interface>(initial)
    {}
};
