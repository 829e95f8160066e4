#pragma once

namespace qlx {

// True when the process runs under the leak checker; resources are then
// unregistered at shut-down so that nothing is reported as leaked.
bool isVldTurnedOn();

} // namespace qlx
