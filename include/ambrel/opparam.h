#pragma once

#include <QMap>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

namespace ophelper {

// Operation kinds of a request.
enum OpKind : int
{
    OpKindShowDialog = 0,
    OpKindCreateWidget = 1,
};

// A host feature's request for an operation dialog or widget. The host builds
// it, so the field order is fixed.
struct OpParam
{
    QString funcId;     // the asking host function; first part of its manifest key
    QString src;        // reported as the tip's "src"
    QString position;   // position within the function; last part of the manifest key
    QString pluginName; // the asking plug-in; empty for the host itself
    QPointer<QWidget> parent;
    QMap<QString, QString> extraInfo; // carried along, not read
    QString key;                      // channel code
    int tipType = -1;                 // tip type of the panel
    QVariantMap params;               // "norvaneFilter" may carry the request filter
    QVariantMap extParams;            // for the host's operation strategy
    int opKind = OpKindShowDialog;    // set by the promotion handler
};

// Requests with one scenario context are served one at a time: the parent and
// the maps do not count.
inline bool sameScenarioContext(const OpParam& a, const OpParam& b)
{
    return a.funcId == b.funcId && a.src == b.src && a.position == b.position &&
           a.pluginName == b.pluginName && a.key == b.key && a.opKind == b.opKind;
}

} // namespace ophelper

Q_DECLARE_METATYPE(ophelper::OpParam)
