#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace norvaneservice {

// A taint: the server's statement that a channel's stored data is out of date.
struct ExpirePayload
{
    QString channel;
    int version = 0;
};

} // namespace norvaneservice

Q_DECLARE_METATYPE(norvaneservice::ExpirePayload)
Q_DECLARE_METATYPE(QList<norvaneservice::ExpirePayload>)
