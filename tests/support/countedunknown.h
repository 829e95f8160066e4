#pragma once

#include "win/oleauto.h"

namespace testsupport {

// An IUnknown whose reference count the test can read; it never deletes
// itself, so a test can check that every reference it handed out came back.
class CountedUnknown : public IDispatch
{
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }

    // One reference is the test's own.
    ULONG refs() const { return m_refs; }

private:
    ULONG m_refs = 1;
};

} // namespace testsupport
