#pragma once

#include "opsconfig/norvaneservice/expirepayload.h"
#include "opsconfig/norvaneservice/opdata.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace norvaneservice {

// A parsed answer of the service, as the database stores it.
struct ResponseResult
{
    qint64 code = 0; // the answer's "code"
    QList<OpChannelData> items;
    QList<ExpirePayload> taints;
    QString message;        // the answer's "msg"
    QVariantMap properties; // the request's "userId" and "lang"
};

} // namespace norvaneservice

Q_DECLARE_METATYPE(norvaneservice::ResponseResult)
