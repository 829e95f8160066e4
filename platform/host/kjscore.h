#pragma once

#include "vmolite/web/ijscore.h"

#include <QStringList>

#include <memory>

class KJsEventManager;

// The host's JavaScript core, made with the application object: it registers
// extension objects and their members by name, binds them to pages, keeps event
// listeners per event name and page, and calls page functions. Every operation
// an extension object asks of it is noted in a journal, in order.
class KJsCore : public IJSCore, public IJsClassRegistry, public IJsFunctionCaller
{
public:
    using ExtensionFactory = HRESULT (*)(void*, void*);

    KJsCore();
    virtual ~KJsCore();

    KJsCore(const KJsCore&) = delete;
    KJsCore& operator=(const KJsCore&) = delete;

    std::int32_t allocClassId(std::int32_t hint) override;
    IJsEventManager* eventManager(std::int32_t classId) override;
    IJsClassRegistry* registry() override;
    IJsAccessHook* accessHook() override;
    IJsFunctionCaller* functionCaller() override;

    HRESULT registerObject(IJSExtentionObject* object, void* a0, void* a1, int flags) override;
    HRESULT addMethod(JsRegRecord* record, const char16_t* name, int reserved0, int reserved1,
                      VARTYPE resultType, JsNativeFn function, std::uint32_t paramCount,
                      const JsParamDesc* params) override;
    HRESULT buildClassInfo(JsRegRecord* record, JsClassInfo* info) override;
    HRESULT bind(const JsClassInfo* info, JsBinding* binding) override;
    const JsMemberRecord* findMember(const JsClassInfo* info, const char16_t* identifier, int kind) override;
    void accessFinished(const JsCallerContext* context, VARIANT* x, void* y) override;

    HRESULT call(const KJSVariant& function, const JsCallerContext& context, const KJSVariantList& args,
                 int flag) override;

    // Host side: hands the core an extension object's factory, which registers it.
    HRESULT loadExtension(ExtensionFactory factory);
    // The object registered last (the core holds the reference the factory gave), or null.
    IJSExtentionObject* extensionObject() const;
    int registrationCount() const;
    // The class information the registry built last, or null.
    const JsClassInfo* classInfo() const;

    QStringList journal() const;
    void clearJournal();
    void note(const QString& entry);

private:
    class Private;
    std::unique_ptr<Private> d;
};
