#pragma once

// Test controls of the waits the module itself takes. A value of 0 or less leaves the module's own.
namespace platform {
namespace testing {

// The older client's delay before it retries a failed request, in ms.
void setRetryDelayMs(int ms);
int retryDelayMs();

// How long the operations database waits for its worker thread at shutdown, in ms.
void setDatabaseStopWaitMs(int ms);
int databaseStopWaitMs();

// How long the operations database waits before it tries a file that was busy again, in ms.
void setDatabaseBusyRetryMs(int ms);
int databaseBusyRetryMs();

// How long a login step waits for the account's privilege information after a login, in ms.
void setLoginPrivilegeWaitMs(int ms);
int loginPrivilegeWaitMs();

// Back to the module's own waits.
void resetTimingControls();

} // namespace testing
} // namespace platform
