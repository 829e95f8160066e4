#include "testing/plugintesting.h"

#include "host/kpluginmanager.h"
#include "tuning/knob.h"

#include <QHash>

namespace platform {
namespace testing {

namespace {

struct PluginControls
{
    tuning::Knob<bool> managerAvailable{true};
    tuning::Knob<bool> translatorsAvailable{true};
    tuning::Knob<bool> iconRegistryAvailable{true};
    tuning::Knob<QHash<QString, QString>> paths;
};

PluginControls& controls()
{
    static PluginControls values;
    return values;
}

} // namespace

void setPluginManagerAvailable(bool available)
{
    controls().managerAvailable.set(available);
}

bool pluginManagerAvailable()
{
    return controls().managerAvailable.get();
}

void setPluginPath(const QString& name, const QString& folder)
{
    controls().paths.update([&](QHash<QString, QString>& paths) { paths.insert(name, folder); });
}

// `overridden` must not be null. It tells a path set to an empty text from no path set at all, as
// both return an empty string.
QString pluginPathOverride(const QString& name, bool* overridden)
{
    // Works on a copy, so the iterator stays valid while another thread changes the table.
    const QHash<QString, QString> paths = controls().paths.get();
    const auto found = paths.constFind(name);
    *overridden = found != paths.constEnd();
    return *overridden ? *found : QString();
}

void setTranslatorsAvailable(bool available)
{
    controls().translatorsAvailable.set(available);
}

bool translatorsAvailable()
{
    return controls().translatorsAvailable.get();
}

void setSkinIconRegistryAvailable(bool available)
{
    controls().iconRegistryAvailable.set(available);
}

bool skinIconRegistryAvailable()
{
    return controls().iconRegistryAvailable.get();
}

namespace {

void unregisterPlugins()
{
    if (KPluginManager* manager = KPluginManager::getInstance()) {
        for (const QString& name : manager->pluginNames())
            manager->unregisterPlugin(name);
        manager->clearPluginInstanceObjects();
    }
}

// Plug-ins a test registered are not there for the next one.
const tuning::ResetHook g_forgetPlugins(&unregisterPlugins);

} // namespace

void resetPluginControls()
{
    controls().managerAvailable.reset();
    controls().translatorsAvailable.reset();
    controls().iconRegistryAvailable.reset();
    controls().paths.reset();
    unregisterPlugins();
}

} // namespace testing
} // namespace platform
