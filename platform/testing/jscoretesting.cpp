#include "testing/jscoretesting.h"

#include "tuning/knob.h"

#include <atomic>

namespace platform {
namespace testing {

namespace {

struct JsCoreControls
{
    tuning::Knob<IJSCore*> core{nullptr};
    tuning::Knob<bool> coreAvailable{true};
    tuning::Knob<IJsAccessHook*> hook{nullptr};
    tuning::Knob<bool> callerAvailable{true};
};

JsCoreControls& controls()
{
    static JsCoreControls values;
    return values;
}

// Live counts describe objects, not settings: no reset touches them.
std::atomic<int> s_pageObjects{0};
std::atomic<int> s_pageFunctions{0};

} // namespace

void setJsCore(IJSCore* core)
{
    controls().core.set(core);
}

IJSCore* jsCoreOverride()
{
    return controls().core.get();
}

void setJsCoreAvailable(bool available)
{
    controls().coreAvailable.set(available);
}

bool jsCoreAvailable()
{
    return controls().coreAvailable.get();
}

void setJsAccessHook(IJsAccessHook* hook)
{
    controls().hook.set(hook);
}

IJsAccessHook* jsAccessHook()
{
    return controls().hook.get();
}

void setJsFunctionCallerAvailable(bool available)
{
    controls().callerAvailable.set(available);
}

bool jsFunctionCallerAvailable()
{
    return controls().callerAvailable.get();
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
    controls().core.reset();
    controls().coreAvailable.reset();
    controls().hook.reset();
    controls().callerAvailable.reset();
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
