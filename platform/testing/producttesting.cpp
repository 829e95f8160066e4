/*
 * Holds the installed-days override in one atomic number; -1, the initial and reset value, means
 * none is set.
 */
#include "testing/producttesting.h"

#include <atomic>

namespace platform {
namespace testing {

namespace {

std::atomic<int> g_installedDays{-1};

} // namespace

void setInstalledDays(int days)
{
    g_installedDays = days;
}

int installedDays()
{
    return g_installedDays;
}

void resetProductControls()
{
    g_installedDays = -1;
}

} // namespace testing
} // namespace platform
