#include "networkworker.h"

#include "loopbackproxyfactory.h"

#include "solvixlog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <set>
#include <vector>

namespace {

// At the application's end the network threads get this long, all together, to end: as long as Qt
// gives its own network threads.
constexpr int kApplicationEndWaitMs = 5000;

// The live workers and threads of the process, for the application's end.
struct LiveThreads
{
    QMutex mutex;
    std::set<NetworkWorker*> workers;
    std::set<QThread*> threads;
    QPointer<QCoreApplication> preparedFor;
};

LiveThreads& live()
{
    // Never destroyed: a thread may still end while the process does.
    static LiveThreads* const threads = new LiveThreads;
    return *threads;
}

} // namespace

NetworkWorker* NetworkWorker::create(const QString& name)
{
    static const int registered = qRegisterMetaType<TransferResult>();
    Q_UNUSED(registered);
    prepareApplicationEnd();
    auto* thread = new QThread;
    thread->setObjectName(name.isEmpty() ? QStringLiteral("solvix") : QStringLiteral("solvix ") + name);
    // The thread object lives on the application's thread and goes there once its thread has
    // ended, so the application's end can wait on it without it going meanwhile.
    if (QCoreApplication* app = QCoreApplication::instance())
        thread->moveToThread(app->thread());
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QObject::destroyed, [thread] {
        QMutexLocker lock(&live().mutex);
        live().threads.erase(thread);
    });
    auto* worker = new NetworkWorker;
    worker->moveToThread(thread);
    {
        QMutexLocker lock(&live().mutex);
        live().threads.insert(thread);
        live().workers.insert(worker);
    }
    thread->start();
    return worker;
}

// Once per application, before its first network thread starts.
void NetworkWorker::prepareApplicationEnd()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    {
        QMutexLocker lock(&live().mutex);
        if (live().preparedFor == app)
            return;
        live().preparedFor = app;
    }
    // Qt's network-configuration manager (its bearer plug-ins and thread) starts with the first
    // access manager of the process. Made on a network thread, it loads its plug-ins there, maybe
    // while the application ends, and sets up its own end only later. Made here first, on the
    // application's thread, it is ready before any network thread and ends after ours have.
    if (QThread::currentThread() == app->thread())
        QNetworkAccessManager first;
    qAddPostRoutine(&NetworkWorker::endAll);
}

// Runs as the application object goes, on its thread.
void NetworkWorker::endAll()
{
    std::vector<QThread*> threads;
    {
        QMutexLocker lock(&live().mutex);
        live().preparedFor = nullptr;
        // Workers still there stop their transfers and their thread. They stay (never deleted), as
        // a manager not yet released may still post to them: what it posts is never delivered.
        for (NetworkWorker* worker : live().workers)
            QMetaObject::invokeMethod(worker, &NetworkWorker::stop, Qt::QueuedConnection);
        threads.assign(live().threads.begin(), live().threads.end());
    }
    const QDeadlineTimer deadline(kApplicationEndWaitMs);
    int held = 0;
    for (QThread* thread : threads) {
        if (!thread->wait(deadline))
            ++held;
    }
    if (held > 0)
        SolvixLog::warning(
            "NetworkWorker::endAll",
            QStringLiteral("%1 network thread(s) still held by Qt at the application's end").arg(held));
}

NetworkWorker::~NetworkWorker()
{
    {
        QMutexLocker lock(&live().mutex);
        live().workers.erase(this);
    }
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
    if (m_stopped)
        return;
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
    // Deferred deletes of a thread are carried out as it finishes.
    deleteLater();
    stop();
}

void NetworkWorker::stop()
{
    m_stopped = true;
    m_transfers.clear();
    delete m_access;
    m_access = nullptr;
    thread()->quit();
}
