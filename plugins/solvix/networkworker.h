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
// At the application's end every worker still there stops its transfers and its thread, and every
// network thread is waited for (for a bounded time), so none runs Qt code while Qt itself goes.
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

    static void prepareApplicationEnd();
    static void endAll();

    void start(quint64 id, HttpTransfer::Setup setup);
    void drop(quint64 id);
    void end();
    // Ends the transfers and the thread, but not the worker.
    void stop();

    QNetworkAccessManager* m_access = nullptr;
    bool m_stopped = false;
    std::map<quint64, std::unique_ptr<HttpTransfer>> m_transfers;
};
