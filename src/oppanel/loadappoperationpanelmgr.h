#pragma once

namespace oppanel {

class IAppOperationPanelMgr;

// How the module's own code reaches the panel manager: through its own
// library's export, found with the host's plug-in manager. Only absolute
// folders are loaded from; null when no library is found there, it does not
// load or has no export.
IAppOperationPanelMgr* loadAppOperationPanelMgr();

} // namespace oppanel
