#include "host/kjscore.h"

#include "host/jsbinding.h"
#include "host/kjseventmanager.h"
#include "testing/jscoretesting.h"
#include "vmolite/web/ijsextentionobject.h"
#include "vmolite/web/ijsfunction.h"
#include "win/comptr.h"

#include <QMutex>

#include <map>

namespace {

QString textOf(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// The length is passed along, so zeros inside the text do not cut it short.
QString textOf(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), int(text.size()));
}

// Forwards to the hook a test installed, noting each call in the journal.
class JournalingHook : public IJsAccessHook
{
public:
    explicit JournalingHook(KJsCore* core)
        : m_core(core)
    {}

    bool filter(const char16_t* name, const JsCallerContext* context, const JsClassInfo* info,
                JsClassInfo* filtered) override
    {
        m_core->note(QStringLiteral("filter"));
        // The hook is looked up per call, not stored: if the test has removed it since
        // accessHook() was asked, filter answers false and beforeCall does nothing more than its
        // note.
        IJsAccessHook* hook = platform::testing::jsAccessHook();
        return hook && hook->filter(name, context, info, filtered);
    }

    void beforeCall(const char16_t* name, const JsCallerContext* context,
                    const JsMemberRecord* member) override
    {
        // The journal gets the name from the member record, not the `name` argument, and gets it
        // even while no hook is installed.
        m_core->note(QStringLiteral("beforeCall ") + (member ? textOf(member->name) : QString()));
        if (IJsAccessHook* hook = platform::testing::jsAccessHook())
            hook->beforeCall(name, context, member);
    }

private:
    KJsCore* m_core;
};

} // namespace

class KJsCore::Private
{
public:
    // The core is still under construction at this point, so the hook may store the pointer but
    // not call through it.
    explicit Private(KJsCore* core)
        : hook(core)
    {}

    std::int32_t nextClassId = 1;
    // Filled on demand by eventManager(); an entry stays until the core is destroyed.
    std::map<std::int32_t, std::unique_ptr<KJsEventManager>> managers;
    std::vector<win::ComPtr<IJSExtentionObject>> objects;
    // Borrowed: points at the table the caller passed to the last successful buildClassInfo, which
    // has to stay alive while classInfo() is used.
    const JsClassInfo* classInfo = nullptr;
    JournalingHook hook;
    // Guards the journal alone, none of the other fields; mutable so that the const journal() can
    // lock it.
    mutable QMutex journalMutex;
    QStringList journal;
};

KJsCore::KJsCore()
    : d(std::make_unique<Private>(this))
{}

KJsCore::~KJsCore()
{
    // Listeners may hold page functions; they go before the objects.
    d->managers.clear();
    d->objects.clear();
}

// The hint has no influence: the first call gives 1, the next 2, and no id is given twice.
std::int32_t KJsCore::allocClassId(std::int32_t hint)
{
    note(QStringLiteral("allocClassId"));
    Q_UNUSED(hint)
    return d->nextClassId++;
}

IJsEventManager* KJsCore::eventManager(std::int32_t classId)
{
    note(QStringLiteral("eventManager %1").arg(classId));
    // operator[] creates an empty slot for a new id, and the reference lets the code below fill it
    // in place. Later calls with the same id get the same manager, which the map goes on owning.
    std::unique_ptr<KJsEventManager>& manager = d->managers[classId];
    if (!manager)
        manager = std::make_unique<KJsEventManager>(this);
    return manager.get();
}

IJsClassRegistry* KJsCore::registry()
{
    return this;
}

IJsAccessHook* KJsCore::accessHook()
{
    // Callers get the journaling wrapper instead of the test's own hook, and null while no hook is
    // installed.
    return platform::testing::jsAccessHook() ? &d->hook : nullptr;
}

IJsFunctionCaller* KJsCore::functionCaller()
{
    return platform::testing::jsFunctionCallerAvailable() ? this : nullptr;
}

// Takes over the caller's reference on success only; after E_POINTER there is nothing to own. A
// further object does not push out the earlier ones, it only becomes the one extensionObject()
// returns.
HRESULT KJsCore::registerObject(IJSExtentionObject* object, void* a0, void* a1, int flags)
{
    note(QStringLiteral("registerObject"));
    Q_UNUSED(a0)
    Q_UNUSED(a1)
    Q_UNUSED(flags)
    if (!object)
        return E_POINTER;
    // The factory handed over one reference with the object.
    d->objects.push_back(win::ComPtr<IJSExtentionObject>::adopt(object));
    return S_OK;
}

HRESULT KJsCore::addMethod(JsRegRecord* record, const char16_t* name, int reserved0, int reserved1,
                           VARTYPE resultType, JsNativeFn function, std::uint32_t paramCount,
                           const JsParamDesc* params)
{
    // Noted before the arguments are checked, so refused calls show up in the journal too.
    note(QStringLiteral("addMethod ") + textOf(name));
    Q_UNUSED(reserved0)
    Q_UNUSED(reserved1)
    if (!record || !name || (paramCount && !params))
        return E_INVALIDARG;
    JsMemberRecord member;
    member.name = name;
    member.kind = JsMemberMethod;
    member.resultType = resultType;
    member.function = function;
    for (std::uint32_t i = 0; i < paramCount; ++i) {
        JsParamRecord param;
        param.vt = params[i].vt;
        param.kind = params[i].kind;
        // Keeps a parameter without a name apart from one whose name is empty.
        param.named = params[i].name != nullptr;
        if (params[i].name)
            param.name = params[i].name;
        member.params.push_back(std::move(param));
    }
    record->members.push_back(std::move(member));
    return S_OK;
}

HRESULT KJsCore::buildClassInfo(JsRegRecord* record, JsClassInfo* info)
{
    note(QStringLiteral("buildClassInfo"));
    if (!record || !info)
        return E_INVALIDARG;
    info->members.clear();
    info->order.clear();
    // For a repeated name the first occurrence fixes the place in `order` and the last record
    // wins. Records a, b, a give the order a, b, the second a's data, and a `word` of 2.
    for (const JsMemberRecord& member : record->members) {
        if (info->members.count(member.name) == 0)
            info->order.push_back(member.name);
        info->members[member.name] = member;
    }
    info->word = info->members.size();
    d->classInfo = info;
    return S_OK;
}

HRESULT KJsCore::bind(const JsClassInfo* info, JsBinding* binding)
{
    note(QStringLiteral("bind"));
    if (!info || !binding)
        return E_INVALIDARG;
    binding->bound = true;
    // Only the address is kept, so the table must outlive uses of this pointer.
    binding->source = info;
    binding->members = info->order;
    // A table that was filled without an order still binds; its members then come in the
    // container's own order.
    if (binding->members.empty()) {
        for (const auto& entry : info->members)
            binding->members.push_back(entry.first);
    }
    return S_OK;
}

const JsMemberRecord* KJsCore::findMember(const JsClassInfo* info, const char16_t* identifier, int kind)
{
    note(QStringLiteral("findMember %1 %2").arg(textOf(identifier)).arg(kind));
    if (!info || !identifier)
        return nullptr;
    // A member of another kind counts as not found. The pointer returned leads into the table and
    // is dead once buildClassInfo clears that table again.
    const auto found = info->members.find(identifier);
    if (found == info->members.end() || found->second.kind != kind)
        return nullptr;
    return &found->second;
}

void KJsCore::accessFinished(const JsCallerContext* context, VARIANT* x, void* y)
{
    Q_UNUSED(context)
    Q_UNUSED(x)
    Q_UNUSED(y)
    note(QStringLiteral("accessFinished"));
}

HRESULT KJsCore::call(const KJSVariant& function, const JsCallerContext& context, const KJSVariantList& args,
                      int flag)
{
    Q_UNUSED(context)
    Q_UNUSED(flag)
    note(QStringLiteral("callFunction"));
    KJSVariant held(function);
    win::ComPtr<IUnknown> unknown = win::ComPtr<IUnknown>::share(held.asUnknown());
    // A value counts as a function when its object answers IID_IJSFunction; an object that does
    // not gives E_FAIL before anything is called.
    win::ComPtr<IJSFunction> callable = unknown.query<IJSFunction>(IID_IJSFunction);
    if (!callable)
        return E_FAIL;
    return callable->call(args);
}

HRESULT KJsCore::loadExtension(ExtensionFactory factory)
{
    if (!factory)
        return E_POINTER;
    // The core crosses as an untyped void*, so the factory has to know what to cast it to. Its
    // HRESULT goes back unchanged.
    return factory(this, nullptr);
}

IJSExtentionObject* KJsCore::extensionObject() const
{
    // The pointer is borrowed: no reference is added for the caller.
    return d->objects.empty() ? nullptr : d->objects.back().get();
}

int KJsCore::registrationCount() const
{
    return int(d->objects.size());
}

const JsClassInfo* KJsCore::classInfo() const
{
    return d->classInfo;
}

QStringList KJsCore::journal() const
{
    QMutexLocker lock(&d->journalMutex);
    // The copy is taken under the lock, so later notes do not change a list already returned.
    return d->journal;
}

void KJsCore::clearJournal()
{
    QMutexLocker lock(&d->journalMutex);
    d->journal.clear();
}

void KJsCore::note(const QString& entry)
{
    QMutexLocker lock(&d->journalMutex);
    d->journal.append(entry);
}
