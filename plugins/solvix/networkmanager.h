#pragma once

#include "httptransfer.h"

#include "solvix/inetworkmanager.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

#include "networkdownload.h"
#include "networkrequest.h"

class QNetworkAccessManager;

// The network plug-in's manager over Qt Network. It lives on the thread that
// made it, which runs every completion; release() ends it, at once or, when
// called inside one of its own callbacks, as soon as that callback returns.
class NetworkManager final : public QObject, public INetworkManager
{
    Q_OBJECT
public:
    explicit NetworkManager(const QString& name);

    void setTimeout(int ms) override;
    INetworkRequest* createRequest(const QUrl& url, int method, const QString& label) override;
    NetworkReplyHandle sendRequest(INetworkRequest* request, QObject* receiver,
                                   std::function<void(INetworkReply*)> completion) override;
    NetworkReplyHandle sendRequest(INetworkRequest* request) override;
    INetworkDownloadRequest* createDownload(const QUrl& url, const QString& filePath, const QString& label,
                                            bool overwrite) override;
    bool startDownload(INetworkDownloadRequest* download) override;
    void setDownloadFinished(QObject* context, std::function<void(INetworkDownloadReply*)> finished) override;
    void release() override;
    void prepareUrl(const QUrl& url) override;

private:
    struct RunningRequest
    {
        std::unique_ptr<NetworkRequest> request;
        QPointer<QObject> receiver;
        std::function<void(INetworkReply*)> completion; // empty: nobody waits for the answer
        std::unique_ptr<HttpTransfer> transfer;
        std::optional<TransferResult> result;
    };
    struct Download
    {
        std::unique_ptr<NetworkDownload> download;
        bool started = false;
        std::unique_ptr<HttpTransfer> transfer;
        std::optional<TransferResult> result;
    };

    ~NetworkManager() override;

    NetworkReplyHandle send(INetworkRequest* request, QObject* receiver,
                            std::function<void(INetworkReply*)> completion);
    int timeoutFor(int requestTimeoutMs) const;
    void onRequestFinished(NetworkReplyHandle handle, const TransferResult& result);
    void deliverReply(NetworkReplyHandle handle);
    void onDownloadFinished(quint64 id, const TransferResult& result);
    void deliverDownload(quint64 id);
    void endCallback();
    void logFailure(const char* function, const QString& what, const QUrl& url,
                    const TransferResult& result) const;

    QString m_name;
    QNetworkAccessManager* m_access;
    int m_timeoutMs = 0;
    NetworkReplyHandle m_lastHandle = kNoNetworkReply;
    quint64 m_lastDownloadId = 0;
    std::map<INetworkRequest*, std::unique_ptr<NetworkRequest>> m_unsent;
    std::map<NetworkReplyHandle, RunningRequest> m_running;
    std::map<quint64, Download> m_downloads;
    QPointer<QObject> m_downloadContext;
    std::function<void(INetworkDownloadReply*)> m_downloadFinished;
    int m_callbackDepth = 0;
    bool m_released = false;
};
