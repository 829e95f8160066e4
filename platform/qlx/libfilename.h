#pragma once

#include <QString>

namespace qlx {

// The file name of the suite's library or plug-in `name` on this system
// ("ambrel" -> "libambrel.so").
QString getLibFileName(const QString& name);

} // namespace qlx
