#pragma once

#include "ambrel/norvanestatus.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

using NorVaneCallback = std::function<void(NorVaneStatus, const QList<QJsonObject>&)>;

// A request for channel configurations of the older operations client. The
// host's facade hands such records to the module, so the field order is fixed.
struct NorVaneRequestInfo
{
    QString code;   // one channel code, or several joined by ","
    QString source; // empty: "pc_default_app"
    // The callback runs only while this object lives; without it nobody is answered.
    QPointer<QObject> receiver;
    NorVaneCallback callback; // an empty function is never called
    bool noCache = false;
    bool needRetry = true;
    int timeout = 0;    // ms; 0 or less: the network plug-in's default
    int tryCount = 0;   // retries made so far; callers pass 0
    QVariantMap filter; // sent as "filter_info"
    QVariantMap extra;  // further top-level body fields, e.g. "pay_source"
};
