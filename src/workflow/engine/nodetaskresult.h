#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace wf {

// What a workflow node's task reports: the variable its node routes on
// (`key` and `value`) and the result fields the workflow passes on.
struct NodeTaskResult
{
    QString key;
    QString value;
    int result = -1;
    QJsonObject data;
    int errorCode = 0;
    QString message;
};

} // namespace wf

Q_DECLARE_METATYPE(wf::NodeTaskResult)
