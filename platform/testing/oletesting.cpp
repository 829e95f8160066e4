#include "testing/oletesting.h"

#include <atomic>

namespace platform {
namespace testing {

namespace {
std::atomic<int> s_failures{0};
std::atomic<int> s_strings{0};
std::atomic<int> s_arrays{0};
} // namespace

void failStringAllocations(int count)
{
    s_failures = count < 0 ? 0 : count;
}

int liveStringCount()
{
    return s_strings;
}

int liveArrayCount()
{
    return s_arrays;
}

void resetOle()
{
    // The live counts describe memory, not settings: they are not reset.
    s_failures = 0;
}

namespace ole {

bool takeStringAllocationFailure()
{
    int left = s_failures.load();
    while (left > 0) {
        if (s_failures.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

void stringAllocated()
{
    ++s_strings;
}

void stringFreed()
{
    --s_strings;
}

void arrayCreated()
{
    ++s_arrays;
}

void arrayDestroyed()
{
    --s_arrays;
}

} // namespace ole
} // namespace testing
} // namespace platform
