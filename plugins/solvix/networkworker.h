#pragma once

#include "httptransfer.h"

#include <QObject>

#include <map>
#include <memory>

class QNetworkAccessManager;
class QThread;

// The network thread of a manager: its access manager and its transfers live there, so that Qt's own
// work on a hostile answer (its header handling is quadratic in the number of lines) holds this thread
// and never the manager's. The manager's thread calls send(), abort() and shutdown(); they only post
// work here. Results come back through transferFinished(), queued to the receiver's thread.
//
// The manager ends a worker with shutdown() and never touches it again: that aborts what is left
// quietly, and the worker and its thread then end by themselves, whenever Qt lets go of the thread.
class NetworkWorker : public QObject
{
    Q_OBJECT
public:
    // A worker on a new, running thread. `name` labels the thread.
    static NetworkWorker* create(const QString& name);

    void send(quint64 id, HttpTransfer::Setup setup);
    // Ends a transfer without a result (its deadline passed on the manager's side).
    void abort(quint64 id);
    void shutdown();

signals:
    void transferFinished(quint64 id, const TransferResult& result);

private:
    NetworkWorker() = default;
    ~NetworkWorker() override;

    void start(quint64 id, HttpTransfer::Setup setup);
    void drop(quint64 id);
    void end();

    QNetworkAccessManager* m_access = nullptr;
    std::map<quint64, std::unique_ptr<HttpTransfer>> m_transfers;
};
