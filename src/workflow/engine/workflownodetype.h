#pragma once

#include <QString>

namespace wf {

// Node types of workflow templates. The name of a type with a task is also
// the id of that task in the node-task factory.
enum WorkflowNodeType
{
    NodeTypeUnknown = -1,
    NodeTypeLoginVerify = 0,
    NodeTypeOperation = 2,
    NodeTypeEnd = 1000,
};

// The table's name of `type`; the unknown type's name for a type not in it.
QString nodeTypeName(int type);
// The lowest type whose name equals `name` exactly; NodeTypeUnknown when none does.
int nodeTypeOf(const QString& name);

} // namespace wf
