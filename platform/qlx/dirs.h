#pragma once

#include <QString>

namespace qlx {
namespace dirs {

// The per-user folder of the suite: $AMBREL_HOME, else ~/.ambrel.
QString officeHome();

// The per-user folder of the suite's vendor, where products keep their
// add-on data: officeHome() + "/velmoor".
QString velmoorHome();

// The suite's launcher, which opens plug-ins such as the page browser:
// "ambrel-launcher" beside the application's executable.
QString launchExePath();

} // namespace dirs
} // namespace qlx
