#pragma once

namespace platform {
namespace testing {

// Makes KCoreApplication::getCloudSvrProxy answer null.
void setCloudSvrProxyAvailable(bool available);
bool cloudSvrProxyAvailable();

} // namespace testing
} // namespace platform
