#include "opsconfig/norvaneservice/db/threadworkerhelper.h"

#include "opsconfig/norvaneservice/db/dboperatorbackend.h"

#include <memory>

ThreadWorkerHelper::ThreadWorkerHelper()
{
    qRegisterMetaType<DbOperatorBackend*>();
    // Automatic: sent from another thread, the job is queued to this one.
    connect(this, &ThreadWorkerHelper::WorkSignal, this, &ThreadWorkerHelper::DoWork);
}

ThreadWorkerHelper::~ThreadWorkerHelper() = default;

void ThreadWorkerHelper::DoWork(DbOperatorBackend* backend)
{
    std::unique_ptr<DbOperatorBackend> job(backend);
    if (job)
        job->run();
}
