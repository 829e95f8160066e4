#pragma once

#include <QString>

namespace win {

// Windows paths cut and join at backslashes; on this platform either separator works.
QString parentFolder(const QString& path);
QString joinPath(const QString& folder, const QString& name);

} // namespace win
