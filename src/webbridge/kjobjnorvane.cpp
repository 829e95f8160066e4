#include "webbridge/kjobjnorvane.h"

#include <QString>

namespace {

// Flags every factory call sets.
constexpr std::uint32_t kFactoryFlags = 3;

// The page methods, in registration order.
const char16_t* const kMethods[] = {
    u"get",
    u"showCollect",
    u"clickCollect",
    u"getNorVaneConfigAsync",
    u"openNorVaneInfoDialog",
    u"createNorVaneInfoDialog",
    u"getInsufficientNorVaneConfig",
    u"checkAIPrivilegeForbid",
    u"reportTaskCenterInfo",
};
const char16_t kTwoRestMethod[] = u"getInsufficientNorVaneConfig";

const JsParamDesc kOneRest[] = {{VT_VARIANT, JsParamRest, nullptr, 0}};
const JsParamDesc kTwoRest[] = {{VT_VARIANT, JsParamRest, nullptr, 0}, {VT_VARIANT, JsParamRest, nullptr, 0}};

} // namespace

KJObjNorVane::KJObjNorVane()
    : KJCExtendJsEventObj<KJObjNorVane>(1) // the module's own reference, never released
{}

KJObjNorVane::~KJObjNorVane() = default;

KJObjNorVane& KJObjNorVane::instance()
{
    static KJObjNorVane object;
    return object;
}

HRESULT KJObjNorVane::factory(void* a0, void* a1)
{
    KJObjNorVane& object = instance();
    object.setFlags(kFactoryFlags);
    object.AddRef(); // handed to the core with the registration
    IJSCore* core = vmolite::GetVMOJSCore();
    IJsClassRegistry* registry = core ? core->registry() : nullptr;
    if (!registry) {
        object.Release();
        return E_FAIL;
    }
    registry->registerObject(&object, a0, a1, 0);
    return S_OK;
}

void KJObjNorVane::registerMembers(IJsClassRegistry* registry, JsRegRecord* record)
{
    for (const char16_t* name : kMethods) {
        const bool twoRest = std::u16string(name) == kTwoRestMethod;
        registry->addMethod(record, name, 0, 0, VT_UNKNOWN, &notAvailable, twoRest ? 2 : 1,
                            twoRest ? kTwoRest : kOneRest);
    }
    registerEventMethods(registry, record);
}

void KJObjNorVane::resetForTests()
{
    resetClassForTests();
    KJObjNorVane& object = instance();
    object.forgetEventManager();
    object.setContext(nullptr);
}

HRESULT KJObjNorVane::notAvailable(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                                   VARIANT* result, KJSVariant* error)
{
    if (error)
        error->setString(QStringLiteral("not available"));
    return E_FAIL;
}
