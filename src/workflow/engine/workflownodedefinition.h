#pragma once

#include "workflow/engine/routerule.h"

#include <QList>
#include <QString>

namespace wf {

// One node of a workflow template as the templates file describes it.
struct WorkflowNodeDefinition
{
    QString id;
    QString type;                // a node-type name
    QList<RouteRule> routeRules; // in evaluation order
};

} // namespace wf
