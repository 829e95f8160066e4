#pragma once

#include <QString>

namespace zorplin {

// The folder of the resource pack `packName` that the suite's plug-in
// configuration names; empty when it names none. `subFolder` is appended.
QString getPluginResourcePath(const QString& packName, const QString& subFolder);

// The host (or a test) registers where a pack lives.
void setPluginResourcePath(const QString& packName, const QString& folder);

} // namespace zorplin
