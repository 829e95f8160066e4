#pragma once

#include <QString>

// Test controls of the host's plug-in manager and the services the panel
// manager registers with (translations, the skin's icon folders).
namespace platform {
namespace testing {

// Makes KPluginManager::getInstance() answer null.
void setPluginManagerAvailable(bool available);
bool pluginManagerAvailable();
// What KPluginManager::pluginPath answers for `name` (also an empty or relative text).
void setPluginPath(const QString& name, const QString& folder);
QString pluginPathOverride(const QString& name, bool* overridden);
// Makes KCoreApplication::translator() answer null.
void setTranslatorsAvailable(bool available);
bool translatorsAvailable();
// Makes KSkin::iconRegistry() answer null.
void setSkinIconRegistryAvailable(bool available);
bool skinIconRegistryAvailable();

// Back to the defaults: the manager and services available, no path set,
// no plug-in registered.
void resetPluginControls();

} // namespace testing
} // namespace platform
