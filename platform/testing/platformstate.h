#pragma once

#include <QString>

// Test controls of the platform layer's own state. They live in the platform
// library, so the module and a test see the same values.
namespace platform {
namespace testing {

void setHomeFolder(const QString& folder); // empty: back to $AMBREL_HOME / default
QString homeFolderOverride();

void setLanguage(const QString& language); // empty: the default "zh_CN"
QString language();
void setVldTurnedOn(bool on); // default false
bool vldTurnedOn();

// Folder where qlx::loadPluginModule looks for plug-ins; empty: the default.
void setPluginFolder(const QString& folder);
QString pluginFolder();

// Makes KCoreApplication::instance() answer null, for "no application" paths.
void setApplicationAvailable(bool available);
bool applicationAvailable();

} // namespace testing
} // namespace platform
