#include "oppanel/wrappers/kappdialogwrapperbase.h"

#include "core/logline.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/tipanswer.h"

#include "vmolite/logging/kxloggerlite.h"

namespace {

const char kHideReason[] = "hide_tip";

} // namespace

KAppDialogWrapperBase::KAppDialogWrapperBase(const oppanel::TipDataWeakPtr& tipData, QObject* parent)
    : KOperationTipWrapper(tipData, parent)
{}

KAppDialogWrapperBase::~KAppDialogWrapperBase() = default;

bool KAppDialogWrapperBase::updateWithConfig(const QJsonObject& config)
{
    Q_UNUSED(config)
    LogLine(KxLoggerLite::Warning(), AMBREL_TAG, "KAppDialogWrapperBase::updateWithConfig",
            "calling with no impl");
    return true;
}

void KAppDialogWrapperBase::hide()
{
    close(QLatin1String(kHideReason));
}

void KAppDialogWrapperBase::finishWithResult(int result)
{
    const oppanel::TipDataPtr data = tipData();
    if (oppanel::tipEnded(data))
        return;
    // A closed dialog may open the retain questionnaire, which reports this tip's result later.
    oppanel::TessaroMgr* manager = oppanel::TessaroMgr::existing();
    if (manager && manager->showRetainQuestionnaire(result, data))
        return;
    endTip(result);
}
