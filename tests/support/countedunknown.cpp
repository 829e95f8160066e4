/*
 * Answers for IUnknown and IDispatch only, counting a reference for each pointer given out.
 */
#include "support/countedunknown.h"

namespace testsupport {

HRESULT CountedUnknown::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

} // namespace testsupport
