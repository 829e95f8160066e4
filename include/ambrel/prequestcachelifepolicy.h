#pragma once

namespace oppanel {

// How long a prefetched configuration object stays in the prefetch cache.
// Any value other than RemoveAfterFirstUse keeps the entry.
enum PrequestCacheLifePolicy : int
{
    RemoveAfterFirstUse = 0,
    KeepUntilReplaced = 1, // until a later prefetch of the same channel code
};

} // namespace oppanel
