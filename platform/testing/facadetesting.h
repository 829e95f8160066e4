#pragma once

class IKNorvaneService;

// Test controls of the suite library's facade of the module.
namespace platform {
namespace testing {

// What Ambrel::GetNorvaneService answers in place of the module's service
// (null: the module's again).
void setNorvaneServiceOverride(IKNorvaneService* service);
IKNorvaneService* norvaneServiceOverride();

} // namespace testing
} // namespace platform
