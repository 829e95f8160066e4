/*
 * Keeps two process-wide tables under the same request-type keys: functions that make controllers,
 * and the controllers already made. Every getter shares them, and no lock guards them.
 * Constructing a getter adds the module's creators where none is registered, while the reset hook
 * empties both tables and registers them afresh.
 */
#include "workflow/sessions/kcontrollergetter.h"

#include "workflow/sessions/koperationcontroller.h"
#include "workflow/sessions/kworkflowcontroller.h"

#include "tuning/knob.h"

#include <QHash>

namespace {

using ErasedCreator = std::function<std::shared_ptr<void>()>;

QHash<QString, ErasedCreator>& creators()
{
    // Built on first use, so it is ready whatever order static objects are initialised in.
    static QHash<QString, ErasedCreator> registry;
    return registry;
}

// Entries are never removed: a controller lives until the process ends.
QHash<QString, std::shared_ptr<void>>& controllers()
{
    static QHash<QString, std::shared_ptr<void>> cache;
    return cache;
}

} // namespace

KControllerGetter::KControllerGetter(QObject* parent)
    : QObject(parent)
{
    // Without replacing, so a creator registered earlier under the same key survives the
    // construction of another getter.
    registerModuleCreators(false);
}

KControllerGetter::~KControllerGetter() = default;

const platform::tuning::ResetHook KControllerGetter::s_freshProcess([] {
    // Drops only the table's references; a controller still held elsewhere lives on.
    controllers().clear();
    creators().clear();
    registerModuleCreators(true);
});

void KControllerGetter::registerModuleCreators(bool replace)
{
    registerCreator(
        controllerKey<ophelper::OpParam>(),
        []() -> std::shared_ptr<void> {
            // Converted to the base pointer before the type is erased: a static cast back from
            // void is valid only to this same type, as the base may lie at another address than
            // the derived object.
            std::shared_ptr<KAsyncInvocationController<ophelper::OpParam>> controller =
                std::make_shared<KOperationController>();
            return controller;
        },
        replace);
    registerCreator(
        controllerKey<qlx::priv::WorkflowParam>(),
        []() -> std::shared_ptr<void> {
            std::shared_ptr<KAsyncInvocationController<qlx::priv::WorkflowParam>> controller =
                std::make_shared<KWorkflowController>();
            return controller;
        },
        replace);
}

void KControllerGetter::registerCreator(const QString& key, ErasedCreator creator, bool replace)
{
    QHash<QString, ErasedCreator>& registry = creators();
    if (!replace && registry.contains(key))
        return;
    // An empty creator unregisters its key, after which makeController() returns null for it.
    if (!creator) {
        registry.remove(key);
        return;
    }
    registry.insert(key, std::move(creator));
}

std::shared_ptr<void> KControllerGetter::cachedController(const QString& key)
{
    return controllers().value(key);
}

std::shared_ptr<void> KControllerGetter::makeController(const QString& key)
{
    // Taken as a copy, so it stays valid if the creator changes the table while it runs.
    const ErasedCreator creator = creators().value(key);
    return creator ? creator() : nullptr;
}

void KControllerGetter::storeController(const QString& key, std::shared_ptr<void> controller)
{
    // A controller already stored under the key is replaced.
    controllers().insert(key, std::move(controller));
}
