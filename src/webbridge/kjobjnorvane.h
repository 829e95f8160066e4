#pragma once

#include "webbridge/kjcextendjseventobj.h"

// The one JavaScript extension object web pages reach the module through.
class KJObjNorVane : public KJCExtendJsEventObj<KJObjNorVane>
{
public:
    // The factory GetExtensionJsApiObj hands to the core: registers the single
    // object with the core, adding one reference for it per call.
    static HRESULT factory(void* a0, void* a1);

    // The method table, then the event methods.
    static void registerMembers(IJsClassRegistry* registry, JsRegRecord* record);

    ~KJObjNorVane() override;

private:
    struct Method
    {
        const char16_t* name;
        JsNativeFn function;
    };
    static const Method s_methods[];

    KJObjNorVane();
    static KJObjNorVane& instance();

    // The page methods: each checks its arguments in order, answers E_FAIL with
    // a text in `error` for the first that fails (nothing sent, `result`
    // untouched), else S_OK.
    static HRESULT get(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                       VARIANT* result, KJSVariant* error);
    static HRESULT showCollect(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                               VARIANT* result, KJSVariant* error);
    static HRESULT clickCollect(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                                VARIANT* result, KJSVariant* error);
    static HRESULT getNorVaneConfigAsync(IJSExtentionObject* object, const JsCallerContext* context,
                                         JsArgs* args, VARIANT* result, KJSVariant* error);
    static HRESULT reportTaskCenterInfo(IJSExtentionObject* object, const JsCallerContext* context,
                                        JsArgs* args, VARIANT* result, KJSVariant* error);
    // The dialogs: information dialogs and jumps (queued to the JS handler),
    // the reminder with its optional page function, and the AI-usage notice.
    static HRESULT openNorVaneInfoDialog(IJSExtentionObject* object, const JsCallerContext* context,
                                         JsArgs* args, VARIANT* result, KJSVariant* error);
    static HRESULT createNorVaneInfoDialog(IJSExtentionObject* object, const JsCallerContext* context,
                                           JsArgs* args, VARIANT* result, KJSVariant* error);
    static HRESULT getInsufficientNorVaneConfig(IJSExtentionObject* object, const JsCallerContext* context,
                                                JsArgs* args, VARIANT* result, KJSVariant* error);
    static HRESULT checkAIPrivilegeForbid(IJSExtentionObject* object, const JsCallerContext* context,
                                          JsArgs* args, VARIANT* result, KJSVariant* error);
};
