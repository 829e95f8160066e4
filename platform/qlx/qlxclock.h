#pragma once

#include <QDateTime>

namespace qlx {

// The wall clock the module's expiry and counting checks read; tests move it.
QDateTime currentDateTime();
qint64 currentMSecsSinceEpoch();

} // namespace qlx
