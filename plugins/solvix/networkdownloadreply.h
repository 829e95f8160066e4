#pragma once

#include "httptransfer.h"

#include "solvix/inetworkdownloadreply.h"

class NetworkDownload;

// The end of a download handed to the download-finished callback; it lives for
// that call only.
class NetworkDownloadReply final : public INetworkDownloadReply
{
public:
    NetworkDownloadReply(NetworkDownload& download, const TransferResult& result);
    ~NetworkDownloadReply() override;

    QString filePath() const override;
    int error() const override;
    int httpStatus() const override;
    QUrl url() const override;
    INetworkRequest* request() const override;

private:
    NetworkDownload& m_download;
    const TransferResult& m_result;
};
