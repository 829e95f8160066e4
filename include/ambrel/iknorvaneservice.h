#pragma once

#include "ambrel/bindobjectcallback.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// What a request of the newer operations service carries besides its codes.
struct NorvaneServiceParams
{
    QMap<QString, QString> filters;     // end in the request's "filter_info"
    QMap<QString, QString> extraParams; // further top-level body fields
};

// Called once per accepted request with a status (0 on success), the origin of
// the answer ("memory_cache", "db_cache", the service's answer code, ...) and
// the configuration object of each channel code answered.
using NorvaneServiceCallback =
    corvalt::BindObjectCallback<int, const QString&, const QMap<QString, QJsonObject>&>;

// The newer operations-configuration service: memory cache, local database,
// then the network. Used on the GUI thread only.
class IKNorvaneService
{
public:
    // The code's configuration from the memory cache or the database, else
    // `defaultValue`; never asks the network.
    virtual QJsonObject GetConfig(const QString& code, const QJsonObject& defaultValue) = 0;
    // False when the request cannot be made (no codes, no service address, ...);
    // the callback is then never called. Otherwise it is called exactly once,
    // on a later turn of the event loop.
    virtual bool GetConfigAsync(const QStringList& codes, const QString& source,
                                const NorvaneServiceParams& params, NorvaneServiceCallback callback) = 0;
    // Show and click reports of content the memory cache holds.
    virtual void ShowCollect(const QString& code, const QMap<QString, QString>& params) = 0;
    virtual void ClickCollect(const QString& code, const QString& buttonName,
                              const QMap<QString, QString>& params) = 0;
    virtual ~IKNorvaneService() = default;
};
