#pragma once

namespace oppanel {

// Result codes that a tip's callback receives. Codes above 0 come from the
// tip's widget (a button's own code, a closed dialog, ...).
enum TipResult : int
{
    TipResultGeneric = -1000, // also a duplicate request
    TipResultWrapperFailed = -999,
    TipResultEmptyKey = -998,
    TipResultInvalidConfig = -996, // also invalid text replacement keys
    TipResultNoType = -995,
    TipResultNoPageUrl = -994,
    TipResultPageLoadError = -993,
    TipResultPluginLoadFailed = -992,
    TipResultFrequencyLimited = -991,
    TipResultNetworkError = -990, // also a timeout
    TipResultNotPrefetched = -988,
    TipResultNotSupported = -987,
    TipResultNativeWindow = 0,
    TipResultNotShown = 3, // a toast, text link or pop-up that was not shown
};

} // namespace oppanel
