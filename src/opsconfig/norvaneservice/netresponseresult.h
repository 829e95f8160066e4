#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariantMap>
#include <QtGlobal>

namespace norvaneservice {

// What the fetcher hands back to one waiter.
struct NetResponseResult
{
    int error = -1;      // the network plug-in's error; 0 is success
    int httpStatus = -1; // 0 when no answer arrived
    QByteArray body;
    QVariantMap properties; // the request's "userId" and "lang"
    bool fromMerge = false; // merged into a request already in flight
    qint64 elapsed = 0;     // microseconds from this waiter's start to the answer
};

} // namespace norvaneservice

Q_DECLARE_METATYPE(norvaneservice::NetResponseResult)
