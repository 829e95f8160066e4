#pragma once

#include "ambrel/operationbuttonconfig.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace oppanel {

// Tip types, numbered as TipInfo::type expects.
enum TipType : int
{
    TipTypeNone = -1,
    TipTypeToast = 0,
    TipTypeDialog = 1,
    TipTypeWidget = 2,
    TipTypePopup = 3,
    TipTypeTextLink = 4,
};

// The four report texts of a tip, also the defaults of its buttons' report texts.
struct TipReportParams
{
    QString position;  // "position"
    QString component; // "component"
    QString payconfig; // "payconfig"
    QString csource;   // "csource", also sent with the request as "pay_source"
};

// Content of the native dialog shown in place of a tip that failed; used only
// when both title and explain are set.
struct TipDefaultPanel
{
    int winStyle = 1; // window style number
    QString title;
    QString explain;
    QString titleIcon;
    QList<OperationButtonConfig> buttons;
};

// One request to show a tip. A plain value filled by the requester.
struct TipInfo
{
    using Callback = std::function<void(const QString& key, int result)>;
    using PropertyGetter = std::function<QVariant(const QString& name)>;

    QString key;            // channel code
    int type = TipTypeNone; // TipType; showTip refuses TipTypeNone
    QString src;            // "src"
    QString appid;          // "appid"
    QString funcName;       // "func_name", and the value of "${TIP_FUNC_NAME}"
    TipReportParams reportParams;
    QVariantMap filter; // request filter; each entry also goes into the tip's events
    TipDefaultPanel defaultPanel;
    QPointer<QWidget> parent;   // the widget the tip belongs to
    QPointer<QObject> receiver; // the callback is called only while it lives
    Callback callback;
    bool noCache = false;
    bool modal = true; // dialog tips
    // "textReplaceMap" (placeholder -> text), "extraCollectInfo" (extra event
    // fields), "isCollectOnHover" (present: hover events are sent)
    QVariantMap params;
    int requestWhenNoCache = 1;    // 0: a prefetch cache without this key ends the tip
    PropertyGetter propertyGetter; // host properties; "hoverTips" gives the hover text
};

} // namespace oppanel
