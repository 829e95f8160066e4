#include "opsconfig/norvaneservice/db/opdatatantupdater.h"

#include "opsconfig/norvaneservice/db/dbaccess.h"
#include "opsconfig/norvaneservice/db/jobtransaction.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

namespace {

// The version is bound twice, as the new value and as the limit: a row at version 3 takes a taint
// of 5, then ignores a repeated 5 or a late 4. Neither language nor user is in the condition, so
// the channel's rows are marked for all of them.
const char kTaint[] = "UPDATE norvaneOp SET dirty=TRUE, version=? WHERE channel=? AND version <?";

} // namespace

OpDataTantUpdater::OpDataTantUpdater() = default;
OpDataTantUpdater::~OpDataTantUpdater() = default;

bool OpDataTantUpdater::Run(norvaneservice::DBAccess* connection,
                            const QList<norvaneservice::ExpirePayload>& taints)
{
    if (!connection || taints.isEmpty())
        return false;
    const QString sql = QLatin1String(kTaint);
    const JobTransaction outcome = JobTransaction::run(*connection, [&](vmolite::KDB& db) {
        vmolite::KDBStatement statement;
        db.compileStatement(sql, statement);
        int last = 0;
        for (const norvaneservice::ExpirePayload& taint : taints) {
            statement.bind(1, taint.version);
            statement.bind(2, taint.channel);
            statement.bind(3, taint.version);
            last = statement.execDML();
            if (last != 0)
                break;
        }
        return last;
    });

    if (outcome.failure == JobTransaction::Failure::DatabaseError) {
        NORVANE_LOG_ERROR(L"tants update CppSQLite3Exception happened. sql=%s, error=%d, errorMsg=%s",
                          sql.toStdWString().c_str(), outcome.errorCode,
                          outcome.errorMessage.toStdWString().c_str());
    } else if (outcome.failure == JobTransaction::Failure::Unknown) {
        NORVANE_LOG_ERROR(L"tants update unknown exception happened. sql=%s", sql.toStdWString().c_str());
    }
    NORVANE_LOG_INFO(L"result %d", outcome.result);
    return outcome.result == 0;
}
