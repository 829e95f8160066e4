#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

namespace testsupport {

// Work a test hands to a second process of its own test binary (another process of the suite, as it
// would run beside this one). A role is not a test: the test main runs the role named in the
// environment instead of the tests, and its answer is the process's exit code.
class ChildRole
{
public:
    using Function = int (*)();
    ChildRole(const char* name, Function run);
};

struct ChildRun
{
    bool finished = false; // within the time given, with a normal exit
    int exitCode = -1;
    QByteArray output; // stdout and stderr together
};

// Starts this test binary again as the role `name` with `environment` added to this process's own.
ChildRun runChildRole(const char* name, const QProcessEnvironment& environment, int timeoutMs);

// In a second process: runs the role it was started as and answers true with its exit code.
bool runRequestedChildRole(int* exitCode);

} // namespace testsupport
