#pragma once

#include <QString>
#include <QVariantMap>

namespace norvaneservice {

class DatabaseService;
class DataPrarserFactory;
class InfoCollector;
class NetFetcher;

// What one kind of request of the newer service works with.
class Configuration
{
public:
    virtual ~Configuration() = default;

    virtual bool isMemoryCacheEnabled() = 0;
    virtual DatabaseService* database() = 0;
    virtual DataPrarserFactory* parserFactory() = 0;
    // Always empty; nothing reads it.
    virtual QVariantMap options() = 0;
    virtual NetFetcher* fetcher() = 0;
    // The full request address; empty while the service domain is unknown.
    virtual QString url() = 0;
    // Milliseconds.
    virtual int timeout() = 0;
    virtual InfoCollector* infoCollector() = 0;
};

} // namespace norvaneservice
