#pragma once

namespace Ambrel {

// The host's entry to operation dialogs and widgets for host features.
// Operations are pure virtual, in a fixed order; there is no virtual destructor:
// the module owns the object.
class IKPromotionHandler
{
public:
protected:
    ~IKPromotionHandler() = default;
};

} // namespace Ambrel
