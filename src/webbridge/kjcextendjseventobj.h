#pragma once

#include "webbridge/kjcextendjsobj_eventbase.h"

#include "vmolite/web/kjsvariantlist.h"

#include <QString>

// The four event methods pages use to listen to and raise the class's events.
// Arguments come from the page: they are read only within their count.
template <class T> class KJCExtendJsEventObj : public KJCExtendJsObj_EventBase<T>
{
public:
    // Registered after the class's own methods, in this order.
    static void registerEventMethods(IJsClassRegistry* registry, JsRegRecord* record)
    {
        // Static, so the pointers given to the registry stay valid after this function returns.
        static const JsParamDesc addParams[] = {{VT_BSTR, JsParamRequired, u"eventName", 0},
                                                {VT_VARIANT, JsParamRequired, u"callback", 0}};
        static const JsParamDesc removeParams[] = {{VT_BSTR, JsParamRequired, u"eventName", 0},
                                                   {VT_VARIANT, JsParamOptional, u"callback", 0}};
        static const JsParamDesc dispatchParams[] = {{VT_BSTR, JsParamRequired, u"eventName", 0},
                                                     {VT_BOOL, JsParamOptional, u"isInsidePlugin", 0},
                                                     {VT_VARIANT, JsParamRest, nullptr, 0}};
        // The number before each array must equal its length. Optional and rest entries count too,
        // hence 3 for dispatchEvent.
        registry->addMethod(record, u"addEventListener", 0, 0, VT_EMPTY, &addEventListener, 2, addParams);
        registry->addMethod(record, u"removeEventListener", 0, 0, VT_EMPTY, &removeEventListener, 2,
                            removeParams);
        registry->addMethod(record, u"dispatchEvent", 0, 0, VT_EMPTY, &dispatchEvent, 3, dispatchParams);
        registry->addMethod(record, u"getAllEventInfo", 0, 0, VT_SAFEARRAY, &getAllEventInfo, 0, nullptr);
    }

protected:
    explicit KJCExtendJsEventObj(ULONG initialRefs)
        : KJCExtendJsObj_EventBase<T>(initialRefs)
    {}

private:
    // static_cast checks nothing at run time, so object must be non-null and really of this class.
    static KJCExtendJsEventObj* self(IJSExtentionObject* object)
    {
        return static_cast<KJCExtendJsEventObj*>(object);
    }

    static HRESULT invalidParams(KJSVariant* error)
    {
        // error may be null; the failure code alone then tells the caller.
        if (error)
            error->setString(QStringLiteral("invalid params"));
        return E_FAIL;
    }

    // At least `needed` arguments, all present.
    static bool hasArgs(const JsArgs* args, std::uint64_t needed)
    {
        // args may be null, and items may be null only when count is 0. After a pass with needed =
        // 2, items[0] and items[1] can be read.
        return args && args->count >= needed && (args->count == 0 || args->items);
    }

    // The event a call names first and the manager that keeps its listeners.
    struct EventTarget
    {
        // Starts as a failure, so a null object or a missing manager gives E_FAIL without an error
        // text.
        HRESULT result = E_FAIL;
        const OLECHAR* name = nullptr;
        IJsEventManager* manager = nullptr;
    };

    static EventTarget eventTarget(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                                   std::uint64_t needed, KJSVariant* error)
    {
        EventTarget target;
        if (!object)
            return target;
        if (!context || !hasArgs(args, needed)) {
            target.result = invalidParams(error);
            return target;
        }
        // Relies on needed being at least 1, which holds for the three callers: they pass 2, 1 and
        // 1.
        target.name = args->items[0].asString();
        if (!target.name) {
            target.result = invalidParams(error);
            return target;
        }
        target.manager = self(object)->eventManager();
        if (target.manager)
            target.result = S_OK;
        return target;
    }

    static HRESULT addEventListener(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                                    VARIANT* result, KJSVariant* error)
    {
        // Asks for two arguments, so items[1] exists below.
        const EventTarget target = eventTarget(object, context, args, 2, error);
        if (FAILED(target.result))
            return target.result;
        return target.manager->addListener(target.name, context, args->items[1], error);
    }

    static HRESULT removeEventListener(IJSExtentionObject* object, const JsCallerContext* context,
                                       JsArgs* args, VARIANT* result, KJSVariant* error)
    {
        const EventTarget target = eventTarget(object, context, args, 1, error);
        if (FAILED(target.result))
            return target.result;
        // Passed when the page names only the event, so the manager gets a default-constructed
        // variant in place of a callback.
        const KJSVariant noCallback;
        return target.manager->removeListener(target.name, context,
                                              args->count >= 2 ? args->items[1] : noCallback, error);
    }

    static HRESULT dispatchEvent(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                                 VARIANT* result, KJSVariant* error)
    {
        const EventTarget target = eventTarget(object, context, args, 1, error);
        if (FAILED(target.result))
            return target.result;
        // Only an explicit false widens the event to every page; a flag that
        // does not read as a boolean keeps the caller's scope.
        JsCallerContext scope = *context;
        if (args->count >= 2) {
            KJSVariant& inside = args->items[1];
            // Converts in place, so the page's argument itself changes type. If the result is not
            // VT_BOOL, the next test fails and the scope stays the caller's.
            if (inside.vt() != VT_BOOL)
                inside.changeType(VT_BOOL);
            if (inside.vt() == VT_BOOL && inside.variant().boolVal == VARIANT_FALSE)
                scope = kNoParticularCaller;
        }
        // The loop starts at 2 to leave out name and flag. The arguments ("saved", false, 7) send
        // a list with 7 to every page; ("saved") alone sends an empty list in the caller's scope.
        KJSVariantList list;
        for (std::uint64_t i = 2; i < args->count; ++i)
            list.push_back(args->items[i]);
        target.manager->dispatch(target.name, scope, list);
        // Reports only that the event was handed to the manager; nothing from the listeners comes
        // back through here.
        return S_OK;
    }

    static HRESULT getAllEventInfo(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                                   VARIANT* result, KJSVariant* error)
    {
        // No event name is involved, so this skips eventTarget and tests just object and manager.
        // context and args are not read, and error gets no text on these returns.
        if (!object)
            return E_FAIL;
        IJsEventManager* manager = self(object)->eventManager();
        if (!manager)
            return E_FAIL;
        // The manager receives result as it came, and its return code goes back unchanged.
        return manager->listAll(result);
    }
};
