/*
 * Reports tip results and keeps to one result per tip through the answered flag in the shared
 * TipData. Immediate answers go straight to KOperationHelper, late ones are queued on the
 * application object.
 */
#include "oppanel/tipanswer.h"

#include "core/logline.h"
#include "oppanel/koperationhelper.h"

#include "vmolite/kxloggerlite.h"

#include <QCoreApplication>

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
    // Set before the report, so that a callback which answers the same tip again finds it
    // answered.
    tipData->answered = true;
    // A copy: the callback may end the proxy that owns the tip data.
    const TipInfo info = tipData->tipInfo;
    KOperationHelper::responseWithResult(info, result, false);
    return true;
}

bool answerTipLater(const TipDataPtr& tipData, int result)
{
    if (!tipData || tipData->answered)
        return false;
    // Stays set even when respondLater() returns false while the application closes down.
    tipData->answered = true;
    return respondLater(tipData->tipInfo, result);
}

bool respondLater(const TipInfo& info, int result)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return false;
    // The application object is the context, so the call does not depend on the tip's owner still
    // being alive.
    QMetaObject::invokeMethod(
        app, [info, result] { KOperationHelper::responseWithResult(info, result, false); },
        Qt::QueuedConnection);
    return true;
}

void handOverTip(const TipDataPtr& tipData)
{
    if (tipData)
        tipData->answered = true;
}

} // namespace oppanel
