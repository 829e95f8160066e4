#pragma once

// The module exports only what a host resolves by name. Internal classes that the
// test suites drive directly carry this mark so that tests can link them from
// libambrel.so itself (there is never a second, static copy of the module).
#define AMBREL_TEST_EXPORT __attribute__((visibility("default")))
