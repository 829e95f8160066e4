/*
 * A reference-counted callable that passes its name and arguments to a handler and deletes itself
 * with the last Release. Its creation and destruction are reported to the test support.
 */
#include "host/kjspagefunction.h"

#include "testing/jscoretesting.h"

#include <new>

KJsPageFunction* KJsPageFunction::create(const QString& name, Handler handler)
{
    // Returns null when memory runs out, so callers have to expect that.
    return new (std::nothrow) KJsPageFunction(name, std::move(handler));
}

KJsPageFunction::KJsPageFunction(const QString& name, Handler handler)
    : m_name(name)
    , m_handler(std::move(handler))
{
    platform::testing::jscore::pageFunctionCreated();
}

KJsPageFunction::~KJsPageFunction()
{
    platform::testing::jscore::pageFunctionDestroyed();
}

HRESULT KJsPageFunction::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IJSFunction) {
        *out = static_cast<IJSFunction*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG KJsPageFunction::AddRef()
{
    return ++m_refs;
}

ULONG KJsPageFunction::Release()
{
    // Kept in a local because m_refs no longer exists after the delete.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT KJsPageFunction::call(const KJSVariantList& args)
{
    if (m_handler)
        m_handler(m_name, args);
    // A function without a handler also succeeds.
    return S_OK;
}
