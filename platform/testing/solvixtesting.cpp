/*
 * Keeps two network settings in separate atomics, so threads read them without a lock. Zero means
 * no override, and the setters store negative numbers unchanged.
 */
#include "testing/solvixtesting.h"

#include <atomic>

namespace platform {
namespace testing {

namespace {
std::atomic<int> g_defaultTimeoutMs{0};
std::atomic<qint64> g_bodyLimit{0};
} // namespace

void setNetworkDefaultTimeout(int ms)
{
    g_defaultTimeoutMs = ms;
}

int networkDefaultTimeout()
{
    return g_defaultTimeoutMs;
}

void setNetworkBodyLimit(qint64 bytes)
{
    g_bodyLimit = bytes;
}

qint64 networkBodyLimit()
{
    return g_bodyLimit;
}

void resetNetworkControls()
{
    g_defaultTimeoutMs = 0;
    g_bodyLimit = 0;
}

} // namespace testing
} // namespace platform
