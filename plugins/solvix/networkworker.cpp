#include "networkworker.h"

#include "loopbackproxyfactory.h"

#include <QNetworkAccessManager>
#include <QThread>

NetworkWorker* NetworkWorker::create(const QString& name)
{
    static const int registered = qRegisterMetaType<TransferResult>();
    Q_UNUSED(registered);
    auto* thread = new QThread;
    thread->setObjectName(name.isEmpty() ? QStringLiteral("solvix") : QStringLiteral("solvix ") + name);
    // The thread object belongs to the thread that made it and goes once its thread has ended.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    auto* worker = new NetworkWorker;
    worker->moveToThread(thread);
    thread->start();
    return worker;
}

NetworkWorker::~NetworkWorker()
{
    // Transfers first: they abort their replies quietly before the access manager goes.
    m_transfers.clear();
    delete m_access;
}

void NetworkWorker::send(quint64 id, HttpTransfer::Setup setup)
{
    QMetaObject::invokeMethod(
        this, [this, id, setup = std::move(setup)]() mutable { start(id, std::move(setup)); },
        Qt::QueuedConnection);
}

void NetworkWorker::abort(quint64 id)
{
    QMetaObject::invokeMethod(
        this, [this, id] { drop(id); }, Qt::QueuedConnection);
}

void NetworkWorker::shutdown()
{
    QMetaObject::invokeMethod(this, &NetworkWorker::end, Qt::QueuedConnection);
}

void NetworkWorker::start(quint64 id, HttpTransfer::Setup setup)
{
    if (!m_access) {
        m_access = new QNetworkAccessManager;
        m_access->setProxyFactory(new LoopbackProxyFactory); // the access manager owns it
    }
    auto transfer = std::make_unique<HttpTransfer>(m_access, std::move(setup), nullptr);
    HttpTransfer* started = transfer.get();
    connect(started, &HttpTransfer::finished, this, [this, id](const TransferResult& result) {
        const auto it = m_transfers.find(id);
        if (it == m_transfers.end())
            return;
        it->second.release()->deleteLater(); // it is emitting the signal that got us here
        m_transfers.erase(it);
        emit transferFinished(id, result);
    });
    m_transfers.emplace(id, std::move(transfer));
    started->start();
}

void NetworkWorker::drop(quint64 id)
{
    m_transfers.erase(id);
}

void NetworkWorker::end()
{
    m_transfers.clear();
    delete m_access;
    m_access = nullptr;
    QThread* own = thread();
    // Deferred deletes of a thread are carried out as it finishes.
    deleteLater();
    own->quit();
}
