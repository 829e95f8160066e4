#pragma once

#include "opsconfig/norvaneservice/oprequestenvironment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace norvaneservice {

// The address and body of a request for channel configurations.
class OpRequestBuilder
{
public:
    // `url` with the query lang, platform, version and codes.
    static QUrl address(const QString& url, const QStringList& codes,
                        const OpRequestEnvironment& environment);
    // Compact JSON: the client's fields, the extra parameters, then "filter_info".
    // An extra parameter never replaces a field the client set itself.
    static QByteArray body(const QStringList& codes, const QMap<QString, QString>& filters,
                           const QMap<QString, QString>& extraParams,
                           const OpRequestEnvironment& environment);
    static QJsonObject filterInfo(const QMap<QString, QString>& filters,
                                  const OpRequestEnvironment& environment);
    // Whole days from the latest component use to now; from 1970 when none is known.
    static qint64 unactiveDays(const OpRequestEnvironment& environment);
};

} // namespace norvaneservice
