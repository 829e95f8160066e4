/*
 * Joins a request with the file its answer goes to, and passes address and label queries through
 * to that request.
 */
#pragma once

#include "networkrequest.h"

#include "solvix/inetworkdownloadrequest.h"

// One download until it has been answered: a GET of `url` into `filePath`.
class NetworkDownload final : public INetworkDownloadRequest
{
public:
    NetworkDownload(const QUrl& url, const QString& filePath, const QString& label, bool overwrite);
    ~NetworkDownload() override;

    INetworkRequest* request() const override;
    QUrl url() const override;
    QString filePath() const override;

    NetworkRequest& settings() { return m_request; }
    bool overwrite() const { return m_overwrite; }
    QString label() const { return m_request.label(); }

private:
    // Mutable because the const request() hands out a non-const pointer to it.
    mutable NetworkRequest m_request;
    QString m_filePath;
    bool m_overwrite;
};
