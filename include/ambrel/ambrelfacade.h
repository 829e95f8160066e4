#pragma once

class IKNorvaneService;

// Functions the host's shared library offers beside the handler interfaces;
// each leads back into the handler operation of the same name.
#define AMBREL_FACADE_EXPORT __attribute__((visibility("default")))

namespace Ambrel {

// The newer operations service (IKNorvaneHandler::GetNorvaneService); null when it cannot be made.
AMBREL_FACADE_EXPORT IKNorvaneService* GetNorvaneService();

} // namespace Ambrel
