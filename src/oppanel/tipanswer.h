#pragma once

#include "core/answeronce.h"
#include "oppanel/tipdata.h"

namespace oppanel {

// The one way a tip's request ends. The first answer reports its result for
// the tip's request (KOperationHelper::responseWithResult); a later one is
// dropped with the warning "[oppanel::answerTip] second answer dropped".
// Every function is false when the tip had ended already or its data is gone.

// Reports `result` now, or on a later turn while a startTip scope lives.
bool answerTip(const TipDataPtr& tipData, int result);

// Reports `result` on a later turn of the event loop, for an owner that is
// going away (its requester may be the widget being destroyed): the tip ends
// at once; nothing is sent while the application closes down.
bool answerTipLater(const TipDataPtr& tipData, int result);

// Ends the tip without a result here: someone else (the default panel)
// reports on its own; later answers are dropped.
bool handOverTip(const TipDataPtr& tipData);

// Ends the tip here and hands its one result to the caller, who gives it
// later (the retain questionnaire reports the closed dialog once it is over).
// Empty when the tip had ended already.
AnswerOnce<int> takeOverTip(const TipDataPtr& tipData, const char* name);

// Whether the tip has ended (answered, handed or taken over); true without tip data.
bool tipEnded(const TipDataPtr& tipData);

// While it lives (the call that started the tip), answers come on a later turn.
AnswerStartScope startTip(const TipDataPtr& tipData);

} // namespace oppanel
