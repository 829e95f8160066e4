/*
 * Picks the proxy for each query, testing the peer's host name before the system settings are
 * asked.
 */
#include "loopbackproxyfactory.h"

#include <QHostAddress>

QList<QNetworkProxy> LoopbackProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    if (isLoopbackHost(query.peerHostName()))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return QNetworkProxyFactory::systemProxyForQuery(query);
}

bool LoopbackProxyFactory::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
