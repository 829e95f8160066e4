#pragma once

#include "opsconfig/norvaneservice/pendingrequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class INetworkManager;
class INetworkReply;

namespace norvaneservice {

// Sends the service's requests through the network plug-in and merges requests
// to the same address while one is in flight: every waiter of that address
// gets the one answer.
//
// A request that is accepted (true) is answered exactly once, on a later turn
// of the event loop, also when it cannot be created or sent. A refused one
// (false) is never answered. When a receiver is given the answer is dropped
// once it has died; waiters still filed when the fetcher ends are dropped.
class NetFetcher : public QObject
{
    Q_OBJECT

public:
    // Takes its network manager from the plug-in "solvix".
    explicit NetFetcher(QObject* parent = nullptr);
    // Takes `manager` (may be null) and releases it when it ends.
    explicit NetFetcher(INetworkManager* manager, QObject* parent = nullptr);
    ~NetFetcher() override;

    bool hasNetworkManager() const;

    // A POST carrying the account's signature, the current user and language.
    bool PostRequest(const QString& url, const QByteArray& body, int timeoutMs, NetFetchCompletion completion,
                     QObject* receiver = nullptr);
    // A GET of public content: https only (http to the local machine), never
    // signed, without cookies.
    bool GetRequest(const QString& url, int timeoutMs, NetFetchCompletion completion,
                    QObject* receiver = nullptr);

    // The reply callback handed to the network manager.
    void onReply(INetworkReply* reply);

    // The delay a 429 answer asks for, clamped to a sane range; 0 for anything else.
    static int retryDelaySeconds(int httpStatus, const QVariantMap& headers);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace norvaneservice
