#pragma once

namespace oppanel {
class IAppOperationPanelMgr;
}
namespace wf {
struct PrivErrorInterface;
}

// The module's panel manager for an executor that shows a tip; null, with the
// executor's error set to -799 "get IAppOperationPanelMgr failed", when it
// cannot be reached. The caller logs the error under its own name.
oppanel::IAppOperationPanelMgr* panelManagerFor(wf::PrivErrorInterface& error);
