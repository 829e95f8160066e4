#pragma once

#include <QString>

namespace win {

enum class Hive
{
    CurrentUser,
    LocalMachine
};

// RegOpenKeyExW(KEY_READ): whether `key` exists under `hive`.
bool regKeyExists(Hive hive, const QString& key);

// RegQueryValueExW of a REG_SZ value into a buffer of `bufferBytes` bytes
// (UTF-16 with its terminating null); false when the key or value is missing
// or the text does not fit.
bool regQueryString(Hive hive, const QString& key, const QString& valueName, int bufferBytes, QString* value);

// RegSetValueExW of a REG_SZ value, creating the key; false when the store cannot be written.
bool regSetString(Hive hive, const QString& key, const QString& valueName, const QString& value);

// "HKEY_LOCAL_MACHINE" (or "HKLM") and the current user's hive by their names.
Hive hiveFromName(const QString& name);

// The registry lives in INI files under "<home>/registry/".
QString registryFilePath(Hive hive);

} // namespace win
