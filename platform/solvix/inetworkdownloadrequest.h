#pragma once

#include <QString>
#include <QUrl>

class INetworkRequest;

// A download of one URL into one file, made by INetworkManager::createDownload
// and owned by that manager. Never delete it.
class INetworkDownloadRequest
{
public:
    // The request's settings (headers, timeout, properties) before it starts.
    virtual INetworkRequest* request() const = 0;
    virtual QUrl url() const = 0;
    virtual QString filePath() const = 0;

protected:
    virtual ~INetworkDownloadRequest() = default;
};
