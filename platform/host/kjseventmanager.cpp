#include "host/kjseventmanager.h"

#include "host/kjscore.h"
#include "vmolite/web/ijsfunction.h"
#include "win/comptr.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const QString kNotAFunction = QStringLiteral("callback is not a function");
const QString kNoEventName = QStringLiteral("no event name");

// Name and context are held by value, so the caller's own may go after addListener returns; the
// ComPtr keeps the function alive until the listener is removed.
struct Listener
{
    std::u16string eventName;
    JsCallerContext context;
    win::ComPtr<IJSFunction> function;
};

// Gives a null pointer when the value's object does not answer as a function; callers use that as
// the type check.
win::ComPtr<IJSFunction> functionOf(const KJSVariant& value)
{
    KJSVariant held(value);
    return win::ComPtr<IUnknown>::share(held.asUnknown()).query<IJSFunction>(IID_IJSFunction);
}

QString scopeText(const JsCallerContext& scope)
{
    return QStringLiteral("%1,%2").arg(scope.id).arg(scope.value);
}

} // namespace

class KJsEventManager::Private
{
public:
    KJsCore* core = nullptr;
    std::vector<Listener> listeners;
};

KJsEventManager::KJsEventManager(KJsCore* core)
    : d(std::make_unique<Private>())
{
    d->core = core;
}

KJsEventManager::~KJsEventManager() = default;

HRESULT KJsEventManager::addListener(const char16_t* eventName, const JsCallerContext* context,
                                     const KJSVariant& callback, KJSVariant* error)
{
    // The note comes before the checks, so a refused call is journaled as well.
    d->core->note(QStringLiteral("addListener ") + (eventName ? QString::fromUtf16(eventName) : QString()));
    if (!eventName || !context) {
        if (error)
            error->setString(kNoEventName);
        return E_FAIL;
    }
    win::ComPtr<IJSFunction> function = functionOf(callback);
    if (!function) {
        if (error)
            error->setString(kNotAFunction);
        return E_FAIL;
    }
    // Duplicates are not filtered: the same function added twice is called twice per dispatch, and
    // a single removeListener drops both entries.
    d->listeners.push_back({eventName, *context, std::move(function)});
    return S_OK;
}

HRESULT KJsEventManager::removeListener(const char16_t* eventName, const JsCallerContext* context,
                                        const KJSVariant& callback, KJSVariant* error)
{
    // An empty callback is a wildcard that removes all listeners of this name and context. VT_NULL
    // is not empty, so it goes through the function check below.
    const bool anyCallback = callback.vt() == VT_EMPTY;
    d->core->note(QStringLiteral("removeListener %1 %2")
                      .arg(eventName ? QString::fromUtf16(eventName) : QString(),
                           anyCallback ? QStringLiteral("empty") : QStringLiteral("function")));
    if (!eventName || !context) {
        if (error)
            error->setString(kNoEventName);
        return E_FAIL;
    }
    win::ComPtr<IJSFunction> function;
    if (!anyCallback) {
        function = functionOf(callback);
        if (!function) {
            if (error)
                error->setString(kNotAFunction);
            return E_FAIL;
        }
    }
    const std::u16string name(eventName);
    auto& listeners = d->listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](const Listener& l) {
                                       // Functions are compared by interface pointer, so removal
                                       // needs the very function object that was added; another
                                       // one with the same name does not match.
                                       return l.eventName == name && l.context == *context &&
                                              (anyCallback || l.function.get() == function.get());
                                   }),
                    listeners.end());
    // Also the answer when nothing matched.
    return S_OK;
}

void KJsEventManager::dispatch(const char16_t* eventName, const JsCallerContext& scope,
                               const KJSVariantList& args)
{
    d->core->note(QStringLiteral("dispatch %1 %2 %3")
                      .arg(eventName ? QString::fromUtf16(eventName) : QString(), scopeText(scope))
                      .arg(args.size()));
    if (!eventName)
        return;
    const std::u16string name(eventName);
    // This scope is a broadcast. With listeners for one event on pages 1 and 2, it reaches both,
    // while page 1's own context reaches only the first.
    const bool everyPage = scope == kNoParticularCaller;
    // A listener may add or remove listeners while it runs.
    std::vector<win::ComPtr<IJSFunction>> targets;
    for (const Listener& listener : d->listeners) {
        if (listener.eventName == name && (everyPage || listener.context == scope))
            targets.push_back(listener.function);
    }
    // The copied pointers hold references, so a function removed by an earlier one in this round
    // still gets its call, and one added meanwhile waits for the next dispatch. A failing call
    // does not stop the rest.
    for (const win::ComPtr<IJSFunction>& target : targets)
        target->call(args);
}

HRESULT KJsEventManager::listAll(VARIANT* result)
{
    d->core->note(QStringLiteral("listAll"));
    if (!result)
        return E_POINTER;
    // With no listeners the caller gets an empty array, not an error.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(d->listeners.size()));
    if (!array)
        return E_OUTOFMEMORY;
    // One entry per listener, so an event with two listeners is listed twice. SafeArrayPutElement
    // copies the variant, which lets `name` go at the end of each turn.
    for (std::size_t i = 0; i < d->listeners.size(); ++i) {
        KJSVariant name;
        const std::u16string& text = d->listeners[i].eventName;
        name.setString(text.data(), UINT(text.size()));
        const LONG index = LONG(i);
        SafeArrayPutElement(array, &index, &name.variant());
    }
    // The old content is cleared only once the array exists, so running out of memory leaves
    // `result` as it was. It must hold an initialised variant, and the caller owns the array
    // afterwards.
    VariantClear(result);
    result->vt = VT_SAFEARRAY;
    result->parray = array;
    return S_OK;
}

int KJsEventManager::listenerCount() const
{
    return int(d->listeners.size());
}
