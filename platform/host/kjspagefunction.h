#pragma once

#include "vmolite/web/ijsfunction.h"

#include <QString>

#include <atomic>
#include <functional>

// A page's JavaScript function: a call hands its name and arguments to the page.
class KJsPageFunction : public IJSFunction
{
public:
    using Handler = std::function<void(const QString& name, const KJSVariantList& args)>;

    // A new function with one reference, the caller's.
    static KJsPageFunction* create(const QString& name, Handler handler);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT call(const KJSVariantList& args) override;

    QString name() const { return m_name; }

private:
    KJsPageFunction(const QString& name, Handler handler);
    virtual ~KJsPageFunction();

    std::atomic<ULONG> m_refs{1};
    QString m_name;
    Handler m_handler;
};
