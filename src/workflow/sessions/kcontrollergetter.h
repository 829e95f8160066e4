#pragma once

#include "workflow/sessions/kasyncinvocationcontroller.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IPrivConfigProvider;

namespace platform {
namespace tuning {
class ResetHook;
} // namespace tuning
} // namespace platform

// Finds the invocation controller of a request type. The creators and the
// controllers made by them exist once per process; a controller lives until
// the process ends and keeps the configuration provider it was made with.
// GUI thread only.
class KControllerGetter : public QObject
{
    Q_OBJECT

public:
    template <typename Param>
    using Creator = std::function<std::shared_ptr<KAsyncInvocationController<Param>>()>;

    // The first getter registers the operation and workflow controllers' creators (unless one is
    // registered already).
    explicit KControllerGetter(QObject* parent = nullptr);
    ~KControllerGetter() override;

    // The controller of the request type, made on first use with `provider`; null
    // when no creator is registered or it makes none.
    template <typename Param>
    std::shared_ptr<KAsyncInvocationController<Param>> getController(IPrivConfigProvider* provider)
    {
        const QString key = controllerKey<Param>();
        if (std::shared_ptr<void> cached = cachedController(key))
            return std::static_pointer_cast<KAsyncInvocationController<Param>>(cached);
        std::shared_ptr<void> made = makeController(key);
        if (!made)
            return nullptr;
        auto controller = std::static_pointer_cast<KAsyncInvocationController<Param>>(made);
        controller->setConfigProvider(provider);
        storeController(key, made);
        return controller;
    }

    // Puts `creator` in place of the request type's creator (an empty one removes it).
    template <typename Param> static void setCreator(Creator<Param> creator)
    {
        if (!creator) {
            registerCreator(controllerKey<Param>(), nullptr, true);
            return;
        }
        registerCreator(
            controllerKey<Param>(), [creator]() -> std::shared_ptr<void> { return creator(); }, true);
    }

    template <typename Param> static QString controllerKey()
    {
        return QString::fromLatin1(KInvocationParamTraits<Param>::controllerKey);
    }

private:
    using ErasedCreator = std::function<std::shared_ptr<void>()>;

    // With each reset of the knobs: every controller made is forgotten and the
    // module's own creators are back, as in a fresh process.
    static const platform::tuning::ResetHook s_freshProcess;

    static void registerModuleCreators(bool replace);
    static void registerCreator(const QString& key, ErasedCreator creator, bool replace);
    static std::shared_ptr<void> cachedController(const QString& key);
    static std::shared_ptr<void> makeController(const QString& key);
    static void storeController(const QString& key, std::shared_ptr<void> controller);
};
