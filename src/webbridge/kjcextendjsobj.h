/*
 * Routes the core's calls on an extension object to the functions its class T registered.
 * Initialization fills one shared class information through T::registerMembers and binds it,
 * filtered if an access hook says so; later calls look up a name of the wanted kind in that
 * information and run the function found. The core and its registry are fetched anew on each call,
 * so a call without them answers E_FAIL instead of using a kept pointer. The class information and
 * the class id exist once per T, and a reset clears both.
 */
#pragma once

#include "webbridge/kjcextentionobjbase.h"

#include "tuning/knob.h"
#include "vmolite/web/ijscore.h"

// Member lookup and invocation of an extension class T, over one class
// information shared by all its objects. T provides
//   static void registerMembers(IJsClassRegistry*, JsRegRecord*).
template <class T> class KJCExtendJsObj : public KJCExtentionObjBase
{
public:
    std::int32_t getClassId() override
    {
        IJSCore* core = vmolite::GetVMOJSCore();
        if (!core)
            return E_FAIL;
        std::int32_t& id = classIdSlot();
        // A negative id means that none was allocated yet. `id` refers to the shared slot, so the
        // first id obtained is kept and later calls return it without asking the core again.
        if (id < 0)
            id = core->allocClassId(0);
        return id;
    }

    HRESULT initialize(const JsCallerContext* context, JsBinding* binding) override
    {
        IJSCore* core = vmolite::GetVMOJSCore();
        if (!core)
            return E_FAIL;
        IJsClassRegistry* registry = core->registry();
        if (!registry)
            return E_FAIL;
        JsClassInfo& info = classInformation();
        // Filled once per T: a second object, or a second binding of the same one, finds the
        // members present and skips the registration. After a reset the list is empty and the next
        // binding registers anew.
        if (info.members.empty()) {
            JsRegRecord record;
            T::registerMembers(registry, &record);
            registry->buildClassInfo(&record, &info);
        }
        if (IJsAccessHook* hook = core->accessHook()) {
            // The hook writes into a local copy, so what it selects for one context does not
            // narrow the shared information for the next. When it answers false, the full
            // information is bound.
            JsClassInfo filtered;
            if (hook->filter(u"", context, &info, &filtered))
                return registry->bind(&filtered, binding);
        }
        return registry->bind(&info, binding);
    }

    HRESULT invokeMethod(const JsCallerContext* context, const char16_t* identifier, JsArgs* args,
                         VARIANT* result, void* p5, KJSVariant* p6) override
    {
        IJSCore* core = vmolite::GetVMOJSCore();
        IJsClassRegistry* registry = core ? core->registry() : nullptr;
        if (!registry)
            return E_FAIL;
        const JsMemberRecord* member = registry->findMember(&classInformation(), identifier, JsMemberMethod);
        if (!member || !member->function)
            return E_FAIL;
        if (IJsAccessHook* hook = core->accessHook())
            hook->beforeCall(u"", context, member);
        const HRESULT hr = member->function(this, context, args, result, p6);
        // Runs whether or not the function succeeded; the caller gets the function's own code.
        registry->accessFinished(context, result, p5);
        return hr;
    }

    HRESULT getProperty(const JsCallerContext* context, const char16_t* identifier, void* p3, VARIANT* p4,
                        KJSVariant* p5) override
    {
        IJSCore* core = vmolite::GetVMOJSCore();
        IJsClassRegistry* registry = core ? core->registry() : nullptr;
        if (!registry)
            return E_FAIL;
        const JsMemberRecord* member =
            registry->findMember(&classInformation(), identifier, JsMemberPropertyRead);
        if (!member || !member->function)
            return E_FAIL;
        const HRESULT hr = member->function(this, context, nullptr, p4, p5);
        registry->accessFinished(context, p4, p3);
        return hr;
    }

    HRESULT setProperty(const JsCallerContext* context, const char16_t* identifier, JsArgs* p3,
                        KJSVariant* p4) override
    {
        IJSCore* core = vmolite::GetVMOJSCore();
        IJsClassRegistry* registry = core ? core->registry() : nullptr;
        if (!registry)
            return E_FAIL;
        const JsMemberRecord* member =
            registry->findMember(&classInformation(), identifier, JsMemberPropertyWrite);
        if (!member || !member->function)
            return E_FAIL;
        // A write yields no value, hence the null result and no accessFinished afterwards.
        return member->function(this, context, p3, nullptr, p4);
    }

protected:
    explicit KJCExtendJsObj(ULONG initialRefs)
        : KJCExtentionObjBase(initialRefs)
    {}

    static JsClassInfo& classInformation()
    {
        static JsClassInfo info;
        forgetWithEachReset();
        return info;
    }

private:
    static std::int32_t& classIdSlot()
    {
        static std::int32_t id = -1;
        forgetWithEachReset();
        return id;
    }

    // With each reset of the knobs the registration and the class id go, as in a
    // process that has not met a core yet.
    static void forgetWithEachReset()
    {
        // One static serves both accessors, so the hook is set up once per T whichever is used
        // first. It assigns through their references, so references given out earlier stay valid
        // and see the cleared values.
        static const platform::tuning::ResetHook forget([] {
            classInformation() = JsClassInfo();
            classIdSlot() = -1;
        });
    }
};
