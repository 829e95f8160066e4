#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace platform {
namespace testing {

// What win::executablePath answers; nothing set: the running executable.
void setExecutablePath(const QString& path);
std::optional<QString> executablePathOverride();

// Replaces the table of already-loaded libraries (name -> full path) that
// win::loadedModulePath reads; resetLoadedModules goes back to the real one.
void setLoadedModules(const QHash<QString, QString>& moduleToPath);
void resetLoadedModules();
std::optional<QHash<QString, QString>> loadedModulesOverride(); // names in lower case

// Writes a string value into the registry stand-in under `hive` (it lives in the home folder).
void setRegistryString(const QString& hive, const QString& key, const QString& valueName,
                       const QString& value);

} // namespace testing
} // namespace platform
