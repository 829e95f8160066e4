#pragma once

#include <QHash>
#include <QString>

namespace platform {
namespace testing {

// What win::executablePath answers.
void setExecutablePath(const QString& path);

// Replaces the table of already-loaded libraries (name -> full path) that
// win::loadedModulePath reads; resetLoadedModules goes back to the real one.
void setLoadedModules(const QHash<QString, QString>& moduleToPath);
void resetLoadedModules();

// Writes a string value into the registry stand-in under `hive`.
void setRegistryString(const QString& hive, const QString& key, const QString& valueName,
                       const QString& value);

} // namespace testing
} // namespace platform
