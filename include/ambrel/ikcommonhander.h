#pragma once

namespace Ambrel {

// The host's entry to resources: texts, icons, pixmaps, display styles, resource paths, the task-centre report.
// Operations are pure virtual, in a fixed order; there is no virtual destructor:
// the module owns the object.
class IKCommonHander
{
public:
protected:
    ~IKCommonHander() = default;
};

} // namespace Ambrel
