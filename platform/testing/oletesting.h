#pragma once

namespace platform {
namespace testing {

// The OLE Automation stand-in: makes the next `count` string allocations fail
// (SysAllocStringLen answers null), and counts strings and arrays still alive.
void failStringAllocations(int count);
int liveStringCount();
int liveArrayCount();
void resetOle();

namespace ole {
// Called by the stand-in itself.
bool takeStringAllocationFailure();
void stringAllocated();
void stringFreed();
void arrayCreated();
void arrayDestroyed();
} // namespace ole

} // namespace testing
} // namespace platform
