#pragma once

#include <QtGlobal>

// Test controls of the network plug-in "solvix". It reads them when a request
// or download is sent.
namespace platform {
namespace testing {

// The default request timeout in ms, used when neither the request nor its
// manager set one; 0 or less: the plug-in's own default.
void setNetworkDefaultTimeout(int ms);
int networkDefaultTimeout();

// The largest answer body in bytes the plug-in accepts, for requests and
// downloads alike; 0 or less: the plug-in's own limits.
void setNetworkBodyLimit(qint64 bytes);
qint64 networkBodyLimit();

} // namespace testing
} // namespace platform
