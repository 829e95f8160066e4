#pragma once

#include "opsconfig/norvaneservice/configuration.h"

#include <QObject>
#include <QPointer>

class DataChangeCenter;

namespace norvaneservice {

class BaseInfoCollector;
class OpDataParserFactory;

// A configuration with its own database (made with it and listening to
// `center`), and a parser factory, fetcher and usage collector made on first
// use; all are its Qt children. The request address is the service domain
// followed by path().
class BaseConfiguration : public QObject, public Configuration
{
    Q_OBJECT

public:
    BaseConfiguration(DataChangeCenter* center, QObject* parent);
    ~BaseConfiguration() override;

    bool isMemoryCacheEnabled() override;
    DatabaseService* database() override;
    DataPrarserFactory* parserFactory() override;
    QVariantMap options() override;
    NetFetcher* fetcher() override;
    QString url() override;
    int timeout() override;
    InfoCollector* infoCollector() override;

    // The domain manager's address for "norvane", asked again while it is empty.
    QString serviceDomain();

protected:
    virtual QString path() const;

private:
    DatabaseService* m_database = nullptr; // a Qt child
    QPointer<OpDataParserFactory> m_parserFactory;
    QPointer<NetFetcher> m_fetcher;
    QPointer<BaseInfoCollector> m_infoCollector;
    QString m_domain;
};

} // namespace norvaneservice
