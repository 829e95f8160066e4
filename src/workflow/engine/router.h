#pragma once

#include "workflow/engine/nodetaskresult.h"
#include "workflow/engine/routerule.h"

#include <QList>
#include <QString>

// Picks a node's next node from its route rules and its task's result.
class Router
{
public:
    // The target of the first rule whose condition, blanks removed, reads
    // "${key}==value"; otherwise that of the last "default" rule; empty when
    // there is neither.
    static QString determineNext(const QList<wf::RouteRule>& rules, const wf::NodeTaskResult& result);
};
