/*
 * Binds a GET request to its target path and overwrite choice; address and label are kept in the
 * request alone.
 */
#include "networkdownload.h"

NetworkDownload::NetworkDownload(const QUrl& url, const QString& filePath, const QString& label,
                                 bool overwrite)
    : m_request(url, QNetworkAccessManager::GetOperation, label)
    , m_filePath(filePath)
    , m_overwrite(overwrite)
{}

NetworkDownload::~NetworkDownload() = default;

INetworkRequest* NetworkDownload::request() const
{
    // Points into this object, so it must not be used after it.
    return &m_request;
}

QUrl NetworkDownload::url() const
{
    return m_request.url();
}

QString NetworkDownload::filePath() const
{
    return m_filePath;
}
