#pragma once

// The host's JavaScript core as its extension objects see it. Reached through
// vmolite::GetVMOJSCore(), null when the host has none.

#include "vmolite/web/jscoretypes.h"
#include "vmolite/web/kjsvariantlist.h"

struct IJsEventManager
{
    virtual HRESULT addListener(const char16_t* eventName, const JsCallerContext* context,
                                const KJSVariant& callback, KJSVariant* error) = 0;
    // An empty callback removes every listener of the event for that caller.
    virtual HRESULT removeListener(const char16_t* eventName, const JsCallerContext* context,
                                   const KJSVariant& callback, KJSVariant* error) = 0;
    // Calls the listeners of the scope's page, or all for (-1, -1).
    virtual void dispatch(const char16_t* eventName, const JsCallerContext& scope,
                          const KJSVariantList& args) = 0;
    virtual HRESULT listAll(VARIANT* result) = 0;

protected:
    ~IJsEventManager() = default;
};

struct IJsClassRegistry
{
    virtual HRESULT registerObject(IJSExtentionObject* object, void* a0, void* a1, int flags) = 0;
    virtual HRESULT addMethod(JsRegRecord* record, const char16_t* name, int reserved0, int reserved1,
                              VARTYPE resultType, JsNativeFn function, std::uint32_t paramCount,
                              const JsParamDesc* params) = 0;
    virtual HRESULT buildClassInfo(JsRegRecord* record, JsClassInfo* info) = 0;
    // Makes the members of `info` (the class information or a filtered copy) the page's.
    virtual HRESULT bind(const JsClassInfo* info, JsBinding* binding) = 0;
    virtual const JsMemberRecord* findMember(const JsClassInfo* info, const char16_t* identifier,
                                             int kind) = 0;
    virtual void accessFinished(const JsCallerContext* context, VARIANT* x, void* y) = 0;

protected:
    ~IJsClassRegistry() = default;
};

// Optional: decides which members a page sees, and hears of every call.
struct IJsAccessHook
{
    virtual bool filter(const char16_t* name, const JsCallerContext* context, const JsClassInfo* info,
                        JsClassInfo* filtered) = 0;
    virtual void beforeCall(const char16_t* name, const JsCallerContext* context,
                            const JsMemberRecord* member) = 0;

protected:
    ~IJsAccessHook() = default;
};

struct IJsFunctionCaller
{
    // Calls a page function held in `function` as the page of `context` would.
    virtual HRESULT call(const KJSVariant& function, const JsCallerContext& context,
                         const KJSVariantList& args, int flag) = 0;

protected:
    ~IJsFunctionCaller() = default;
};

struct IJSCore
{
    virtual std::int32_t allocClassId(std::int32_t hint) = 0;
    virtual IJsEventManager* eventManager(std::int32_t classId) = 0;
    virtual IJsClassRegistry* registry() = 0;
    virtual IJsAccessHook* accessHook() = 0;         // may be null
    virtual IJsFunctionCaller* functionCaller() = 0; // may be null

protected:
    ~IJSCore() = default;
};

namespace vmolite {
IJSCore* GetVMOJSCore();
} // namespace vmolite
