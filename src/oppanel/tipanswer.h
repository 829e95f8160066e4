#pragma once

#include "core/ambreltestexport.h"
#include "oppanel/tipdata.h"

namespace oppanel {

// The one way a tip's request ends: the first call reports `result` for the
// tip's request (KOperationHelper::responseWithResult) and marks the tip as
// answered; a later call for the same tip is dropped with a log line. False
// when dropped or when the tip data is gone.
AMBREL_TEST_EXPORT bool answerTip(const TipDataPtr& tipData, int result);

// answerTip on a later turn of the event loop, for an owner that is going away
// (its requester may be the widget being destroyed): the tip counts as
// answered at once; nothing is sent while the application closes down.
AMBREL_TEST_EXPORT bool answerTipLater(const TipDataPtr& tipData, int result);

// Reports `result` for `info` on a later turn; false (nothing sent) while the
// application closes down.
AMBREL_TEST_EXPORT bool respondLater(const TipInfo& info, int result);

// Marks the tip as answered by someone else (the default panel reports its own
// result); later answers are dropped.
AMBREL_TEST_EXPORT void handOverTip(const TipDataPtr& tipData);

} // namespace oppanel
