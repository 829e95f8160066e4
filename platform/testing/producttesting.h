#pragma once

// Test controls of the installation's age (qlx::product).
namespace platform {
namespace testing {

// A negative count lets the stand-in work it out again.
void setInstalledDays(int days);
int installedDays();

} // namespace testing
} // namespace platform
