#include "workflow/engine/workflownodetype.h"

#include <QMap>

namespace wf {

namespace {

// Ordered by type: a name lookup takes the lowest type that carries it.
const QMap<int, QString>& nodeTypeTable()
{
    static const QMap<int, QString> table{
        {NodeTypeUnknown, QStringLiteral("unkown")},
        {NodeTypeLoginVerify, QStringLiteral("loginverify")},
        {NodeTypeOperation, QStringLiteral("operation")},
        {NodeTypeEnd, QStringLiteral("end")},
    };
    return table;
}

} // namespace

QString nodeTypeName(int type)
{
    const QMap<int, QString>& table = nodeTypeTable();
    return table.value(type, table.value(NodeTypeUnknown));
}

int nodeTypeOf(const QString& name)
{
    const QMap<int, QString>& table = nodeTypeTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return NodeTypeUnknown;
}

} // namespace wf
