#include "opsconfig/norvaneservice/db/opdbservice.h"

#include "opsconfig/norvaneservice/db/opchanneldataquery.h"
#include "opsconfig/norvaneservice/db/optablecreater.h"
#include "opsconfig/norvaneservice/db/threadworkerhelper.h"

#include "core/accounthelpers.h"
#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include "testing/timingtesting.h"

#include <QSemaphore>

using namespace std::placeholders;

namespace norvaneservice {

namespace {

// How long stopping waits for the worker to finish its jobs; a worker still busy after that is left
// to finish on its own.
const int kStopWaitMs = 10000;
const char kWorkerThreadName[] = "norvane-db";

} // namespace

OpDBService::OpDBService(QObject* parent)
    : QObject(parent)
{}

OpDBService::~OpDBService()
{
    stopWorker();
}

bool OpDBService::Initialize()
{
    // The connections are replaced below; jobs still queued use the old one.
    stopWorker();
    if (!DatabaseService::Initialize()) {
        // Half a database is none: reads fail like the jobs that are dropped.
        m_writeAccess.reset();
        m_readAccess.reset();
        return false;
    }

    OpTableCreater creater;
    creater.Run(m_readAccess.get());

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
    if (!rows || !m_readAccess || !m_readAccess->opened())
        return false;
    OpChannelDataQuery query;
    return query.Run(m_readAccess.get(), codes, rows, ignoreExpiry);
}

bool OpDBService::write(const ResponseResult& result)
{
    return postJob(std::bind(&DbOperatorBackend::updateOpData, _1, m_writeAccess.get(), result));
}

void OpDBService::onDataChanged(int changeType, const QVariant& payload)
{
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

void OpDBService::stopWorker()
{
    if (!m_worker)
        return;
    // The stop marker queues behind the jobs already posted, so they all run.
    postJob([](DbOperatorBackend*) { QThread::currentThread()->quit(); });
    const int shortened = platform::testing::databaseStopWaitMs();
    const int waitMs = shortened > 0 ? shortened : kStopWaitMs;
    if (m_workerThread->wait(static_cast<unsigned long>(waitMs))) {
        m_worker.reset();
        m_workerThread.reset();
        return;
    }
    // Destroying a running thread would abort the process: the worker, its
    // thread and the connection its job uses are left to finish on their own.
    NORVANE_LOG_ERROR(L"db worker still busy after %d ms, left running", waitMs);
    static_cast<void>(m_worker.release());
    static_cast<void>(m_workerThread.release());
    static_cast<void>(m_writeAccess.release());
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
