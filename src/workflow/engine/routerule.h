#pragma once

#include <QString>

namespace wf {

// One route rule of a workflow node: where to go when `condition` holds.
struct RouteRule
{
    QString condition;
    QString target;
};

} // namespace wf
