#include "oppanel/tipanswer.h"

#include "core/logline.h"
#include "oppanel/koperationhelper.h"

#include "vmolite/kxloggerlite.h"

namespace oppanel {

bool answerTip(const TipDataPtr& tipData, int result)
{
    if (!tipData)
        return false;
    if (tipData->answered) {
        LogLine(KxLoggerLite::Warning(), AMBREL_TAG, "oppanel::answerTip",
                "tip already answered, result dropped")
            .addPair("channelCode", tipData->tipInfo.key)
            .addPair("opResult", QString::number(result));
        return false;
    }
    tipData->answered = true;
    // A copy: the callback may end the proxy that owns the tip data.
    const TipInfo info = tipData->tipInfo;
    KOperationHelper::responseWithResult(info, result, false);
    return true;
}

void handOverTip(const TipDataPtr& tipData)
{
    if (tipData)
        tipData->answered = true;
}

} // namespace oppanel
