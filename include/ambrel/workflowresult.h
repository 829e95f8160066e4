#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace qlx {
namespace priv {

// What a host function receives when its workflow ends: the fields of the
// last step that answered, or the error that stopped the run.
struct WorkflowResult
{
    int result = -1; // the last step's result (an operation step: the panel's result code)
    QJsonObject data;
    int errorCode = 0; // 0: no error
    QString message;
};

} // namespace priv
} // namespace qlx

Q_DECLARE_METATYPE(qlx::priv::WorkflowResult)
