#pragma once

// All test controls of the platform layer at once.
namespace platform {
namespace testing {

// Every area's controls back to their defaults and every record and capture emptied (whether
// capturing is on stays as it is). The base test fixture calls it before and after each test, so a
// test binary also passes when its tests run one after another in one process.
void resetAll();

} // namespace testing
} // namespace platform
