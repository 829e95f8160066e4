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

// The launcher the suite's compact start-up uses; the same launcher here.
QString compactLaunchExePath();

} // namespace dirs
} // namespace qlx
