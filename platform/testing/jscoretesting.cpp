/*
 * Holds process-wide overrides for the script core, its access hook and its function caller, plus
 * counts of live page objects and functions. Each value is a separate atomic, so threads can read
 * and write one without a lock, but no two change together. The pointers are stored without
 * ownership.
 */
#include "testing/jscoretesting.h"

#include <atomic>

namespace platform {
namespace testing {

namespace {
std::atomic<IJSCore*> s_core{nullptr};
std::atomic<bool> s_coreAvailable{true};
std::atomic<IJsAccessHook*> s_hook{nullptr};
std::atomic<bool> s_callerAvailable{true};
// The created and destroyed calls must be paired for the counts to hold: three created and one
// destroyed leave 2.
std::atomic<int> s_pageObjects{0};
std::atomic<int> s_pageFunctions{0};
} // namespace

void setJsCore(IJSCore* core)
{
    s_core = core;
}

IJSCore* jsCoreOverride()
{
    return s_core;
}

void setJsCoreAvailable(bool available)
{
    s_coreAvailable = available;
}

bool jsCoreAvailable()
{
    return s_coreAvailable;
}

void setJsAccessHook(IJsAccessHook* hook)
{
    s_hook = hook;
}

IJsAccessHook* jsAccessHook()
{
    return s_hook;
}

void setJsFunctionCallerAvailable(bool available)
{
    s_callerAvailable = available;
}

bool jsFunctionCallerAvailable()
{
    return s_callerAvailable;
}

int liveJsPageObjects()
{
    return s_pageObjects;
}

int liveJsPageFunctions()
{
    return s_pageFunctions;
}

void resetJsCore()
{
    // Live counts describe objects, not settings: they are kept.
    s_core = nullptr;
    // These values must match the initialisers at the top, or a reset would differ from a fresh
    // process.
    s_coreAvailable = true;
    s_hook = nullptr;
    s_callerAvailable = true;
}

namespace jscore {

void pageObjectCreated()
{
    ++s_pageObjects;
}

void pageObjectDestroyed()
{
    --s_pageObjects;
}

void pageFunctionCreated()
{
    ++s_pageFunctions;
}

void pageFunctionDestroyed()
{
    --s_pageFunctions;
}

} // namespace jscore
} // namespace testing
} // namespace platform
