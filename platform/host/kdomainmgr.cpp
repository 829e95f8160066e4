/*
 * Stores base URLs by key, trimmed on the way in so that lookups can return the stored text
 * unchanged.
 */
#include "host/kdomainmgr.h"

KDomainMgr::KDomainMgr(QObject* parent)
    : QObject(parent)
{}

KDomainMgr::~KDomainMgr() = default;

QString KDomainMgr::getDomainUrl(const QString& key) const
{
    return m_urls.value(key);
}

void KDomainMgr::setDomainUrl(const QString& key, const QString& url)
{
    QString base = url;
    // All trailing slashes go, so "/" ends up empty and removes the key.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        m_urls.remove(key);
    else
        m_urls.insert(key, base);
}
