#pragma once

#include <QDateTime>

namespace qlx {

// The wall clock the module's expiry and counting checks read; tests move it.
QDateTime currentDateTime();
// The same clock without a local-time conversion: what a check run on every
// cache hit should read.
qint64 currentMSecsSinceEpoch();
qint64 currentSecsSinceEpoch();

} // namespace qlx
