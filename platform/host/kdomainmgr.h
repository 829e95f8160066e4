#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The host's domain manager: base addresses of the suite's services by key
// ("norvane", "personalact", "vip", ...).
class KDomainMgr : public QObject
{
    Q_OBJECT

public:
    explicit KDomainMgr(QObject* parent = nullptr);
    ~KDomainMgr() override;

    // The base URL for `key`, without trailing slash; empty when unknown.
    QString getDomainUrl(const QString& key) const;

    // The host (or a test) sets the addresses; an empty url removes the key.
    void setDomainUrl(const QString& key, const QString& url);

private:
    QHash<QString, QString> m_urls;
};
