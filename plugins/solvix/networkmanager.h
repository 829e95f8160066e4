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

class NetworkWorker;
class QTimer;

// The network plug-in's manager over Qt Network. It lives on the thread that
// made it, which runs every completion and every deadline; the exchanges
// themselves run on a network thread of its own (NetworkWorker), so a hostile
// answer that keeps Qt busy holds that thread, never this one. A worker that
// had a request run out of time takes no new ones: a fresh worker does, and
// the old one ends once its last transfer has. release() ends the manager, at
// once or, when called inside one of its own callbacks, as soon as that
// callback returns.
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
        std::optional<TransferResult> result;
    };
    struct Download
    {
        std::unique_ptr<NetworkDownload> download;
        bool started = false;
        std::optional<TransferResult> result;
    };
    // A transfer on a network thread, seen from here: whose it is, where it runs, its deadline.
    struct Flight
    {
        bool isDownload = false;
        quint64 owner = 0; // the request's handle or the download's id
        NetworkWorker* worker = nullptr;
        TransferClaim claim;
        std::unique_ptr<QTimer> deadline;
        int timeoutMs = 0;
    };

    ~NetworkManager() override;

    NetworkReplyHandle send(INetworkRequest* request, QObject* receiver,
                            std::function<void(INetworkReply*)> completion);
    int timeoutFor(int requestTimeoutMs) const;
    void launch(bool isDownload, quint64 owner, HttpTransfer::Setup setup, int timeoutMs);
    void onTransferFinished(quint64 flight, const TransferResult& result);
    void onDeadline(quint64 flight);
    void land(quint64 flight, const TransferResult& result);
    void retire(NetworkWorker* worker);
    void endWorkers();
    void onRequestFinished(NetworkReplyHandle handle, const TransferResult& result);
    void deliverReply(NetworkReplyHandle handle);
    void onDownloadFinished(quint64 id, const TransferResult& result);
    void deliverDownload(quint64 id);
    void endCallback();
    void logFailure(const char* function, const QString& what, const QUrl& url,
                    const TransferResult& result) const;

    QString m_name;
    NetworkWorker* m_worker = nullptr;       // takes new transfers; made when the first is sent
    std::map<NetworkWorker*, int> m_workers; // every live worker and its transfers in flight
    std::map<quint64, Flight> m_flights;
    quint64 m_lastFlight = 0;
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
