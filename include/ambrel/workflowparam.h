#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

namespace qlx {
namespace priv {

// One item a host function hands along with a workflow request; carried, not read.
struct WorkflowItem
{
    QString id;
    int type = 0;
    int state = 0;
};

// A host function's request to run its configured workflow. The host builds
// it, so the field order is fixed.
struct WorkflowParam
{
    QString funcId;                   // the asking host function; first part of its manifest key
    QString src;                      // the operation step's tip "src"
    QString position;                 // position within the function; last part of the manifest key
    QString pluginName;               // the asking plug-in; empty for the host itself
    QPointer<QWidget> parent;         // the widget an operation panel belongs to
    QMap<QString, QString> extraInfo; // carried, not read
    QList<WorkflowItem> items;        // carried, not read
    QMap<QString, QList<WorkflowItem>> itemGroups; // carried, not read
    int extraFlag = 1;                             // carried, not read
    QString code;                                  // channel code of the operation step
    QString bizSrc;                                // passed to the login
    QString loginSrc;                              // passed to the login
    QVariantMap loginParams;                       // further login parameters
    int tipType = 1;                               // tip type of the operation step
    QVariantMap params; // operation parameters; "norvaneFilter" may carry the request filter
};

// Requests with one scenario context are served one at a time.
inline bool sameScenarioContext(const WorkflowParam& a, const WorkflowParam& b)
{
    return a.funcId == b.funcId && a.src == b.src && a.position == b.position &&
           a.pluginName == b.pluginName && a.code == b.code;
}

} // namespace priv
} // namespace qlx

Q_DECLARE_METATYPE(qlx::priv::WorkflowParam)
