#pragma once

// How a request of the older operations client ended, as its callers see it.
// The values are shared with the host and are fixed.
enum class NorVaneStatus : int
{
    Success = 0,          // configuration objects delivered (the list may be empty)
    DataInvalidate = 253, // unusable answer: no data, user changed, forbidden extra, other user's merge
    NetworkError = 254,   // failed and not retried any more
    Timeout = 255,        // never produced by the client; callers use it for their own timers
};
