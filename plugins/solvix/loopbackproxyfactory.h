#pragma once

#include <QNetworkProxyFactory>

// The system's proxy settings (environment variables included) for every host
// except loopback, which is always reached directly.
class LoopbackProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    static bool isLoopbackHost(const QString& host);
};
