#pragma once

#include <QString>

namespace qlx {
namespace dirs {

// The per-user folder of the suite: $AMBREL_HOME, else ~/.ambrel.
QString officeHome();

} // namespace dirs
} // namespace qlx
