#include "oppanel/tipanswer.h"

#include "oppanel/koperationhelper.h"

namespace oppanel {

namespace {

void respond(const TipInfo& info, int result)
{
    KOperationHelper::responseWithResult(info, result, false);
}

} // namespace

// The gate's side of TipData: the only code that reaches its answer.
class TipGate
{
public:
    static const AnswerOnce<const TipInfo&, int>& answer(const TipData& data) { return data.m_answer; }
};

TipData::TipData()
    : m_answer("oppanel::answerTip", &respond)
{}

bool answerTip(const TipDataPtr& tipData, int result)
{
    // The answer copies the request: the report may end the proxy that owns the tip data.
    return tipData && TipGate::answer(*tipData).finish(tipData->tipInfo, result);
}

bool answerTipLater(const TipDataPtr& tipData, int result)
{
    return tipData && TipGate::answer(*tipData).finishLater(tipData->tipInfo, result);
}

bool handOverTip(const TipDataPtr& tipData)
{
    return tipData && TipGate::answer(*tipData).cancel();
}

AnswerOnce<int> takeOverTip(const TipDataPtr& tipData, const char* name)
{
    if (!tipData || !TipGate::answer(*tipData).cancel())
        return {};
    return AnswerOnce<int>(name, [info = tipData->tipInfo](int result) { respond(info, result); });
}

bool tipEnded(const TipDataPtr& tipData)
{
    return !tipData || !TipGate::answer(*tipData).isOpen();
}

AnswerStartScope startTip(const TipDataPtr& tipData)
{
    return tipData ? TipGate::answer(*tipData).startScope() : AnswerStartScope(nullptr);
}

} // namespace oppanel
