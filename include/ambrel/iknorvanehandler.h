#pragma once

namespace Ambrel {

// The host's entry to the older and newer operations clients, reminder dialogs and the title-bar widget.
// Operations are pure virtual, in a fixed order; there is no virtual destructor:
// the module owns the object.
class IKNorvaneHandler
{
public:
protected:
    ~IKNorvaneHandler() = default;
};

} // namespace Ambrel
