#pragma once

#include "win/oleauto.h"

#include <atomic>

// The reference count of a COM-style object; at zero the object is destroyed
// through the interface's virtual destructor.
template <class Interface> class KJCVL_RefCountWarp : public Interface
{
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete static_cast<Interface*>(this);
        return left;
    }

protected:
    explicit KJCVL_RefCountWarp(ULONG initial)
        : m_refs(initial)
    {}
    void setRefCount(ULONG count) { m_refs = count; }

private:
    std::atomic<ULONG> m_refs;
};
