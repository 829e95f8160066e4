/*
 * Supplies the default parts and values of a service configuration. The database exists from
 * construction on, while the other helpers are made when first asked for and then reused. The
 * request address is joined on each call from a remembered domain and an overridable path. The
 * getters take no lock, so first calls must not overlap on two threads.
 */
#include "opsconfig/norvaneservice/baseconfiguration.h"

#include "opsconfig/norvaneservice/baseinfocollector.h"
#include "opsconfig/norvaneservice/db/opdbservice.h"
#include "opsconfig/norvaneservice/netfetcher.h"
#include "opsconfig/norvaneservice/opdataparserfactory.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"

namespace norvaneservice {

namespace {

const char kDomainKey[] = "norvane";

} // namespace

BaseConfiguration::BaseConfiguration(DataChangeCenter* center, QObject* parent)
    : QObject(parent)
{
    m_database = CreateOpDataBase(center, this);
}

BaseConfiguration::~BaseConfiguration() = default;

bool BaseConfiguration::isMemoryCacheEnabled()
{
    return true;
}

DatabaseService* BaseConfiguration::database()
{
    return m_database;
}

DataPrarserFactory* BaseConfiguration::parserFactory()
{
    // The QPointer turns null if the factory is deleted elsewhere, so the next call makes a new
    // one rather than returning a dangling pointer. The fetcher and the collector work the same
    // way.
    if (!m_parserFactory)
        m_parserFactory = new OpDataParserFactory(this);
    return m_parserFactory.data();
}

QVariantMap BaseConfiguration::options()
{
    return QVariantMap();
}

NetFetcher* BaseConfiguration::fetcher()
{
    if (!m_fetcher)
        m_fetcher = new NetFetcher(this);
    return m_fetcher.data();
}

QString BaseConfiguration::url()
{
    const QString domain = serviceDomain();
    // Without a domain the result is empty, not a bare path that would look like an address.
    if (domain.isEmpty())
        return QString();
    return domain + path();
}

int BaseConfiguration::timeout()
{
    return 0;
}

InfoCollector* BaseConfiguration::infoCollector()
{
    if (!m_infoCollector)
        m_infoCollector = new BaseInfoCollector(this);
    return m_infoCollector.data();
}

QString BaseConfiguration::serviceDomain()
{
    if (!m_domain.isEmpty())
        return m_domain;
    // Either object may be absent; the domain then stays empty and the next call asks again. Once
    // found it is kept for the life of this object, so a later change in the domain manager is not
    // picked up.
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    if (domains)
        m_domain = domains->getDomainUrl(QLatin1String(kDomainKey));
    return m_domain;
}

QString BaseConfiguration::path() const
{
    return QString();
}

} // namespace norvaneservice
