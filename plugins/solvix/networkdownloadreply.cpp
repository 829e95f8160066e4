/*
 * Presents an ended download by joining two sources: path, address and request are asked of the
 * download, error and status of the transfer result.
 */
#include "networkdownloadreply.h"

#include "networkdownload.h"

NetworkDownloadReply::NetworkDownloadReply(NetworkDownload& download, const TransferResult& result)
    : m_download(download)
    , m_result(result)
{}

NetworkDownloadReply::~NetworkDownloadReply() = default;

QString NetworkDownloadReply::filePath() const
{
    return m_download.filePath();
}

int NetworkDownloadReply::error() const
{
    return m_result.error;
}

int NetworkDownloadReply::httpStatus() const
{
    // 0 when the answer carried no valid HTTP status.
    return m_result.httpStatus;
}

QUrl NetworkDownloadReply::url() const
{
    return m_download.url();
}

INetworkRequest* NetworkDownloadReply::request() const
{
    return m_download.request();
}
