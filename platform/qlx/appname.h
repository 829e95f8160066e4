#pragma once

#include <QString>

namespace qlx {

// The host component's name, as the suite's reports name it (the application's name).
QString appName();

} // namespace qlx
