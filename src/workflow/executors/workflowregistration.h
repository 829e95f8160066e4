#pragma once

namespace wf {

// Registers the workflow executor with the executor factory, then the node
// tasks with the node-task factory under their node-type names; the first call
// of the process does it, later calls do nothing.
void registerWorkflow();

} // namespace wf
