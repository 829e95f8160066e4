#pragma once

#include "opsconfig/norvaneservice/expirepayload.h"
#include "opsconfig/norvaneservice/responseresult.h"

#include "rimdol/privilegechangeinfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace norvaneservice {
class DBAccess;
}

// One job for the database worker thread: a function that gets the backend
// itself. The job functions below are bound to the write connection and a
// copy of their payload when the job is made.
class DbOperatorBackend : public QObject
{
    Q_OBJECT

public:
    using Job = std::function<void(DbOperatorBackend*)>;

    explicit DbOperatorBackend(Job job);
    ~DbOperatorBackend() override;

    void run();

    bool updateOpData(norvaneservice::DBAccess* connection, const norvaneservice::ResponseResult& result);
    bool updateTants(norvaneservice::DBAccess* connection,
                     const QList<norvaneservice::ExpirePayload>& taints);
    // `userId` is the user signed in when the change was reported.
    bool updateDirtyBySku(norvaneservice::DBAccess* connection,
                          const QList<rimdol::PrivilegeChangeInfo>& changes, const QString& userId);
    bool updateDirtyByPrivilege(norvaneservice::DBAccess* connection,
                                const QList<rimdol::PrivilegeChangeInfo>& changes, const QString& userId);

private:
    Job m_job;
};
