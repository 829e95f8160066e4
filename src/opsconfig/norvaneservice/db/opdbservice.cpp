#include "opsconfig/norvaneservice/db/opdbservice.h"

#include "opsconfig/norvaneservice/db/opchanneldataquery.h"
#include "opsconfig/norvaneservice/db/optablecreater.h"
#include "opsconfig/norvaneservice/db/threadworkerhelper.h"

#include "core/accounthelpers.h"
#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include "tuning/moduleknobs.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

using namespace std::placeholders;

namespace norvaneservice {

namespace {

// How long stopping waits for the worker to finish its jobs; a worker still busy after that is left
// to finish on its own.
const int kStopWaitMs = 10000;
// How long a database whose file another connection held goes on without it.
const int kBusyRetryMs = 30000;
const char kWorkerThreadName[] = "norvane-db";

// Every database of the process (they all live on the GUI thread).
std::vector<OpDBService*>& databases()
{
    static std::vector<OpDBService*> all;
    return all;
}

// A file is replaced at most once per process: a fresh file found damaged
// again says the damage does not come from the file.
bool claimReplacement(const QString& path)
{
    static QSet<QString> replaced;
    if (replaced.contains(path))
        return false;
    replaced.insert(path);
    return true;
}

int busyRetryMs()
{
    return platform::tuning::databaseBusyRetryMs().get().value_or(kBusyRetryMs);
}

// A worker still busy when its database stopped, with what its last job uses.
struct LeftRunning
{
    std::unique_ptr<ThreadWorkerHelper> worker;
    std::unique_ptr<DBAccess> connection;
    std::unique_ptr<QThread> thread;
};

} // namespace

// The answers whose writes found the file damaged, kept for the fresh file.
struct OpDBService::DamagedWrites
{
    void keep(const ResponseResult& result)
    {
        QMutexLocker lock(&mutex);
        results << result;
    }
    QList<ResponseResult> take()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(results, {});
    }

    QMutex mutex;
    QList<ResponseResult> results;
};

OpDBService::OpDBService(QObject* parent)
    : QObject(parent)
    , m_damagedWrites(std::make_shared<DamagedWrites>())
{
    databases().push_back(this);
}

OpDBService::~OpDBService()
{
    stopWorker();
    // What the last jobs found damaged is replaced now: the next process starts on a fresh
    // file that holds their answers.
    if (foundDamage()) {
        replaceDamagedFile();
        stopWorker();
    }
    auto& all = databases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool OpDBService::Initialize()
{
    // The connections are replaced below; jobs still queued use the old one.
    close();
    m_reopen = false;
    m_busySince.invalidate();
    m_path = databasePath();
    if (!DatabaseService::Initialize()) {
        // Half a database is none: reads fail like the jobs that are dropped.
        close();
        if (m_busy) {
            m_busySince.start();
            ++m_busyInARow;
            if (m_busyInARow == 1)
                NORVANE_LOG_WARNING(L"db busy, going on without it, next try at its next write");
            else
                NORVANE_LOG_WARNING(L"db busy, going on without it, next try in %d ms", busyRetryMs());
        }
        return false;
    }
    m_busyInARow = 0;
    if (m_readAccess->damaged() || m_writeAccess->damaged()) {
        NORVANE_LOG_WARNING(L"db damaged and kept, going on without it");
        close();
        return false;
    }

    OpTableCreater creater;
    creater.Run(m_readAccess.get());
    if (!creater.holdsOwnTable(m_readAccess.get())) {
        NORVANE_LOG_WARNING(L"db table is not the one this module makes, the file is taken as damaged");
        close();
        return moveDamagedFileAside(m_path) && Initialize();
    }

    m_worker = std::make_unique<ThreadWorkerHelper>();
    if (!m_workerThread) {
        m_workerThread = std::make_unique<QThread>();
        m_workerThread->setObjectName(QLatin1String(kWorkerThreadName));
    }
    m_worker->moveToThread(m_workerThread.get());
    m_workerThread->start(QThread::InheritPriority);
    return true;
}

bool OpDBService::query(const QStringList& codes, QList<OpChannelData>* rows, bool ignoreExpiry)
{
    if (!rows)
        return false;
    recover(Use::Read);
    if (!m_readAccess || !m_readAccess->opened())
        return false;
    OpChannelDataQuery query;
    return query.Run(m_readAccess.get(), codes, rows, ignoreExpiry);
}

bool OpDBService::write(const ResponseResult& result)
{
    recover(Use::Write);
    DBAccess* connection = m_writeAccess.get();
    const std::shared_ptr<DamagedWrites> damagedWrites = m_damagedWrites;
    return postJob([connection, result, damagedWrites](DbOperatorBackend* backend) {
        if (!backend->updateOpData(connection, result) && connection->damaged())
            damagedWrites->keep(result);
    });
}

void OpDBService::onDataChanged(int changeType, const QVariant& payload)
{
    recover(Use::Write);
    switch (changeType) {
    case DataChangeCenter::Taints:
        postJob(std::bind(&DbOperatorBackend::updateTants, _1, m_writeAccess.get(),
                          payload.value<QList<ExpirePayload>>()));
        break;
    // The account service reports the change on this thread for the user
    // signed in now; the worker must not ask the account service itself.
    case DataChangeCenter::SkuChange:
        postJob(std::bind(&DbOperatorBackend::updateDirtyBySku, _1, m_writeAccess.get(),
                          payload.value<QList<rimdol::PrivilegeChangeInfo>>(), currentUserId()));
        break;
    case DataChangeCenter::PrivilegeChange:
        postJob(std::bind(&DbOperatorBackend::updateDirtyByPrivilege, _1, m_writeAccess.get(),
                          payload.value<QList<rimdol::PrivilegeChangeInfo>>(), currentUserId()));
        break;
    default:
        break;
    }
}

bool OpDBService::postJob(DbOperatorBackend::Job job)
{
    if (!m_worker)
        return false;
    auto backend = std::make_unique<DbOperatorBackend>(std::move(job));
    // DoWork takes ownership on the worker thread.
    emit m_worker->WorkSignal(backend.release());
    return true;
}

bool OpDBService::waitForIdle(int timeoutMs)
{
    auto done = std::make_shared<QSemaphore>();
    if (!postJob([done](DbOperatorBackend*) { done->release(); }))
        return true;
    return done->tryAcquire(1, timeoutMs);
}

void OpDBService::recover(Use use)
{
    if (m_reopen) {
        Initialize();
        return;
    }
    // Damage a read or a job found shows here, at the next use after it.
    if (foundDamage()) {
        replaceDamagedFile();
        return;
    }
    // A file busy once (another process making it) is tried again when there is something to
    // write; busy again, only after a while.
    const bool soon = m_busyInARow == 1 && use == Use::Write;
    if (m_busySince.isValid() && m_busySince.elapsed() >= (soon ? 0 : busyRetryMs()))
        Initialize();
}

bool OpDBService::foundDamage() const
{
    return (m_readAccess && m_readAccess->damaged()) || (m_writeAccess && m_writeAccess->damaged());
}

void OpDBService::replaceDamagedFile()
{
    close();
    const QList<ResponseResult> lost = m_damagedWrites->take();
    if (!moveDamagedFileAside(m_path) || !Initialize())
        return;
    for (const ResponseResult& result : lost)
        write(result);
}

bool OpDBService::moveDamagedFileAside(const QString& path)
{
    if (!claimReplacement(path)) {
        NORVANE_LOG_WARNING(L"db damaged again, replaced once already, going on without it. path=%s",
                            path.toStdWString().c_str());
        return false;
    }
    // Closed before the file moves: a connection closing on the moved file
    // would delete the fresh file's log, which has the same name.
    for (OpDBService* database : databases()) {
        if (database != this && database->m_path == path && database->m_readAccess) {
            database->close();
            database->m_reopen = true;
        }
    }
    vmolite::KDB mover;
    const bool moved = mover.repairDB(path, true);
    NORVANE_LOG_WARNING(L"db damaged, kept as %s, made afresh, result %d",
                        vmolite::KDB::damagedCopyPath(path).toStdWString().c_str(), moved ? 1 : 0);
    return moved;
}

DBAccess::DamageHandler OpDBService::damageHandler()
{
    return [this](const QString& path) { return moveDamagedFileAside(path); };
}

void OpDBService::close()
{
    stopWorker();
    m_writeAccess.reset();
    m_readAccess.reset();
}

void OpDBService::stopWorker()
{
    if (!m_worker)
        return;
    // The stop marker queues behind the jobs already posted, so they all run.
    postJob([](DbOperatorBackend*) { QThread::currentThread()->quit(); });
    const int waitMs = platform::tuning::databaseStopWaitMs().get().value_or(kStopWaitMs);
    if (m_workerThread->wait(static_cast<unsigned long>(waitMs))) {
        m_worker.reset();
        m_workerThread.reset();
        return;
    }
    // Destroying a running thread would abort the process: the worker, its
    // thread and the connection its job uses are left to finish on their own,
    // and are freed on the application's thread once the thread has ended.
    NORVANE_LOG_ERROR(L"db worker still busy after %d ms, left running", waitMs);
    QThread* thread = m_workerThread.release();
    auto leftRunning = std::make_shared<LeftRunning>();
    leftRunning->thread.reset(thread);
    leftRunning->worker = std::move(m_worker);
    leftRunning->connection = std::move(m_writeAccess);
    const auto end = [leftRunning] {
        if (!leftRunning->thread || !leftRunning->thread->isFinished())
            return;
        leftRunning->thread->wait();
        leftRunning->worker.reset();
        leftRunning->connection.reset();
        leftRunning->thread.reset();
        NORVANE_LOG_INFO(L"db worker left running has ended");
    };
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(), end, Qt::QueuedConnection);
    // It may have ended before the connection was made.
    QMetaObject::invokeMethod(QCoreApplication::instance(), end, Qt::QueuedConnection);
}

DatabaseService* CreateOpDataBase(DataChangeCenter* center, QObject* parent)
{
    auto* service = new OpDBService(parent);
    if (!service->Initialize())
        NORVANE_LOG_INFO(L"inited db failed");
    if (center) {
        DataChangeCenter::Listener* listener = service;
        center->addListener(listener);
        QObject::connect(service, &QObject::destroyed, center,
                         [center, listener] { center->removeListener(listener); });
    }
    return service;
}

} // namespace norvaneservice
