#pragma once

struct IJSCore;
struct IJsAccessHook;

namespace platform {
namespace testing {

// What vmolite::GetVMOJSCore answers: `core` in place of the application's
// (null: the application's again), or nothing at all.
void setJsCore(IJSCore* core);
IJSCore* jsCoreOverride();
void setJsCoreAvailable(bool available);
bool jsCoreAvailable();

// The access hook the host core offers (none by default), and whether it
// offers its function caller.
void setJsAccessHook(IJsAccessHook* hook);
IJsAccessHook* jsAccessHook();
void setJsFunctionCallerAvailable(bool available);
bool jsFunctionCallerAvailable();

// Page objects and page functions of the host core still alive.
int liveJsPageObjects();
int liveJsPageFunctions();

void resetJsCore();

namespace jscore {
// Called by the host core itself.
void pageObjectCreated();
void pageObjectDestroyed();
void pageFunctionCreated();
void pageFunctionDestroyed();
} // namespace jscore

} // namespace testing
} // namespace platform
