/*
 * Fetches the panel manager and, when there is none, fills the caller's error fields. On success
 * those fields are left alone, so an earlier error stays in them.
 */
#include "workflow/executors/panelmanagerfor.h"

#include "oppanel/loadappoperationpanelmgr.h"
#include "workflow/config/priverrorinterface.h"

namespace {

constexpr int kNoPanelManagerError = -799;
const char kNoPanelManagerMessage[] = "get IAppOperationPanelMgr failed";

} // namespace

oppanel::IAppOperationPanelMgr* panelManagerFor(wf::PrivErrorInterface& error)
{
    oppanel::IAppOperationPanelMgr* mgr = oppanel::loadAppOperationPanelMgr();
    if (!mgr) {
        error.errorCode = kNoPanelManagerError;
        error.errorMessage = QString::fromLatin1(kNoPanelManagerMessage);
    }
    return mgr;
}
