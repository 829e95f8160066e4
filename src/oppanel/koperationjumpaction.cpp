/*
 * Maps a configured action name to the kind of a click action, and leaves url and funcCode as they
 * were.
 */
#include "oppanel/koperationjumpaction.h"

namespace {

const char kOpenPageType[] = "h5_link";
const char kRunFuncCodeType[] = "func_code";

} // namespace

void KOperationJumpAction::setActionType(const QString& type)
{
    if (type == QLatin1String(kOpenPageType))
        kind = OpenPage;
    else if (type == QLatin1String(kRunFuncCodeType))
        kind = RunFuncCode;
    else
        kind = NoAction;
}
