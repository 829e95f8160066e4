#pragma once

#include <QString>

namespace platform {
namespace testing {

// Sets a base address of the application's domain manager.
void setDomainUrl(const QString& key, const QString& url);
// Makes KCoreApplication::getDomainMgr answer null.
void setDomainMgrAvailable(bool available);
bool domainMgrAvailable();

// Back to the defaults above (the addresses belong to the domain manager object itself).
void resetHostControls();

} // namespace testing
} // namespace platform
