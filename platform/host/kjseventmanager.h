#pragma once

#include "vmolite/web/ijscore.h"

#include <memory>

class KJsCore;

// The listeners of one extension class, per event name and page.
class KJsEventManager : public IJsEventManager
{
public:
    // The core is borrowed and must outlive the manager.
    explicit KJsEventManager(KJsCore* core);
    virtual ~KJsEventManager();

    HRESULT addListener(const char16_t* eventName, const JsCallerContext* context, const KJSVariant& callback,
                        KJSVariant* error) override;
    // An empty callback stands for all functions of that name and context.
    HRESULT removeListener(const char16_t* eventName, const JsCallerContext* context,
                           const KJSVariant& callback, KJSVariant* error) override;
    void dispatch(const char16_t* eventName, const JsCallerContext& scope,
                  const KJSVariantList& args) override;
    HRESULT listAll(VARIANT* result) override;

    int listenerCount() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
