#include "testing/oletesting.h"

#include "tuning/knob.h"

#include <atomic>

namespace platform {
namespace testing {

namespace {

tuning::Knob<int>& failuresLeft()
{
    static tuning::Knob<int> count{0};
    return count;
}

// The live counts describe memory, not settings: no reset touches them.
std::atomic<int> s_strings{0};
std::atomic<int> s_arrays{0};

} // namespace

void failStringAllocations(int count)
{
    failuresLeft().set(count < 0 ? 0 : count);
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
    failuresLeft().reset();
}

namespace ole {

bool takeStringAllocationFailure()
{
    bool taken = false;
    failuresLeft().update([&taken](int& left) {
        taken = left > 0;
        if (taken)
            --left;
    });
    return taken;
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
