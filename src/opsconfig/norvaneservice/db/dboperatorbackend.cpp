/*
 * Runs one stored function and offers it four database updates to call. run() hands the object
 * itself to the function, and each update method passes its arguments to a new updater and returns
 * that updater's answer. No thread is switched here, so the work happens on whichever thread calls
 * run().
 */
#include "opsconfig/norvaneservice/db/dboperatorbackend.h"

#include "opsconfig/norvaneservice/db/opdatadirtybyprivilegechangeupdater.h"
#include "opsconfig/norvaneservice/db/opdatadirtybyskuchangeupdater.h"
#include "opsconfig/norvaneservice/db/opdatatantupdater.h"
#include "opsconfig/norvaneservice/db/opdataupdater.h"

DbOperatorBackend::DbOperatorBackend(Job job)
    : m_job(std::move(job))
{}

DbOperatorBackend::~DbOperatorBackend() = default;

void DbOperatorBackend::run()
{
    // Calling an empty std::function would throw, so a backend made without a job does nothing.
    if (m_job)
        m_job(this);
}

bool DbOperatorBackend::updateOpData(norvaneservice::DBAccess* connection,
                                     const norvaneservice::ResponseResult& result)
{
    OpDataUpdater updater;
    return updater.Run(connection, result);
}

bool DbOperatorBackend::updateTants(norvaneservice::DBAccess* connection,
                                    const QList<norvaneservice::ExpirePayload>& taints)
{
    OpDataTantUpdater updater;
    return updater.Run(connection, taints);
}

// The user is a parameter because the job runs later than the report, when somebody else may be
// signed in.
bool DbOperatorBackend::updateDirtyBySku(norvaneservice::DBAccess* connection,
                                         const QList<rimdol::PrivilegeChangeInfo>& changes,
                                         const QString& userId)
{
    OpDataDirtyBySkuChangeUpdater updater;
    return updater.Run(connection, changes, userId);
}

bool DbOperatorBackend::updateDirtyByPrivilege(norvaneservice::DBAccess* connection,
                                               const QList<rimdol::PrivilegeChangeInfo>& changes,
                                               const QString& userId)
{
    OpDataDirtyByPrivilegeChangeUpdater updater;
    return updater.Run(connection, changes, userId);
}
