#pragma once

#include "webbridge/kjcextendjseventobj.h"

// The one JavaScript extension object web pages reach the module through.
class AMBREL_TEST_EXPORT KJObjNorVane : public KJCExtendJsEventObj<KJObjNorVane>
{
public:
    // The factory GetExtensionJsApiObj hands to the core: registers the single
    // object with the core, adding one reference for it per call.
    static HRESULT factory(void* a0, void* a1);

    // The method table, then the event methods.
    static void registerMembers(IJsClassRegistry* registry, JsRegRecord* record);

    // Back to a process that has not met a core: no class information, class id
    // or event manager. Test builds only need this when they swap cores.
    static void resetForTests();

    ~KJObjNorVane() override;

private:
    KJObjNorVane();
    static KJObjNorVane& instance();

    static HRESULT notAvailable(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                                VARIANT* result, KJSVariant* error);
};
