#include "testing/timingtesting.h"

#include <atomic>

namespace platform {
namespace testing {

namespace {

std::atomic<int> g_retryDelayMs{0};
std::atomic<int> g_databaseStopWaitMs{0};
std::atomic<int> g_databaseBusyRetryMs{0};
std::atomic<int> g_loginPrivilegeWaitMs{0};

} // namespace

void setRetryDelayMs(int ms)
{
    g_retryDelayMs = ms;
}

int retryDelayMs()
{
    return g_retryDelayMs;
}

void setDatabaseStopWaitMs(int ms)
{
    g_databaseStopWaitMs = ms;
}

int databaseStopWaitMs()
{
    return g_databaseStopWaitMs;
}

void setDatabaseBusyRetryMs(int ms)
{
    g_databaseBusyRetryMs = ms;
}

int databaseBusyRetryMs()
{
    return g_databaseBusyRetryMs;
}

void setLoginPrivilegeWaitMs(int ms)
{
    g_loginPrivilegeWaitMs = ms;
}

int loginPrivilegeWaitMs()
{
    return g_loginPrivilegeWaitMs;
}

void resetTimingControls()
{
    g_loginPrivilegeWaitMs = 0;
    g_retryDelayMs = 0;
    g_databaseStopWaitMs = 0;
    g_databaseBusyRetryMs = 0;
}

} // namespace testing
} // namespace platform
