#pragma once

#include <QByteArray>

namespace testsupport {

// Threads of this process whose system name starts with `prefix` ("solvix" for the network
// plug-in's threads); read from /proc.
int threadsNamed(const QByteArray& prefix);

} // namespace testsupport
