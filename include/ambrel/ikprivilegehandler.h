#pragma once

namespace Ambrel {

// The host's entry to the synchronous AI-usage check.
// Operations are pure virtual, in a fixed order; there is no virtual destructor:
// the module owns the object.
class IKPrivilegeHandler
{
public:
protected:
    ~IKPrivilegeHandler() = default;
};

} // namespace Ambrel
