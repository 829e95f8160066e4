/*
 * Flags as dirty one user's stored rows that listen for privilege changes. A single UPDATE with
 * bound values goes through JobTransaction::run on the caller's connection, and the outcome it
 * returns tells a database error from an unknown one for the log.
 */
#include "opsconfig/norvaneservice/opdatadirtybyprivilegechangeupdater.h"

#include "opsconfig/norvaneservice/dbaccess.h"
#include "opsconfig/norvaneservice/jobtransaction.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

namespace {

// listen_change holds words joined with ","; the word must be one of them
// alone, first, last or in the middle, not a part of a longer word.
const char kMarkDirty[] =
    "UPDATE norvaneOp SET dirty=TRUE WHERE (listen_change = ? OR listen_change LIKE ? OR "
    "listen_change LIKE ? OR listen_change LIKE ?) AND user_id=?";
const char kWord[] = "privilege";

} // namespace

OpDataDirtyByPrivilegeChangeUpdater::OpDataDirtyByPrivilegeChangeUpdater() = default;
OpDataDirtyByPrivilegeChangeUpdater::~OpDataDirtyByPrivilegeChangeUpdater() = default;

bool OpDataDirtyByPrivilegeChangeUpdater::Run(norvaneservice::DBAccess* connection,
                                              const QList<rimdol::PrivilegeChangeInfo>& changes,
                                              const QString& userId)
{
    // The entries of changes are not looked at beyond this test: one entry is enough to mark every
    // listening row of the user, whichever privilege it names.
    if (!connection || changes.isEmpty())
        return false;
    const QString sql = QLatin1String(kMarkDirty);
    const QString word = QLatin1String(kWord);
    const JobTransaction outcome = JobTransaction::run(connection->db(), [&](vmolite::KDB& db) {
        vmolite::KDBStatement statement;
        db.compileStatement(sql, statement);
        // Positions count from 1 in the order of the question marks in kMarkDirty. The bound
        // values are "privilege", "privilege,%", "%,privilege" and "%,privilege,%", so
        // "sku,privilege" matches the third while "privileges" matches none.
        statement.bind(1, word);
        statement.bind(2, word + QLatin1String(",%"));
        statement.bind(3, QLatin1String("%,") + word);
        statement.bind(4, QLatin1String("%,") + word + QLatin1String(",%"));
        statement.bind(5, userId);
        return statement.execDML();
    });

    if (outcome.failure == JobTransaction::Failure::DatabaseError) {
        NORVANE_LOG_ERROR(
            L"update dirty by privilege change CppSQLite3Exception happened. sql=%s, error=%d, errorMsg=%s",
            sql.toStdWString().c_str(), outcome.errorCode, outcome.errorMessage.toStdWString().c_str());
    } else if (outcome.failure == JobTransaction::Failure::Unknown) {
        NORVANE_LOG_ERROR(L"update dirty by privilege change unknown exception happened. sql=%s",
                          sql.toStdWString().c_str());
    }
    NORVANE_LOG_INFO(L"result %d", outcome.result);
    return outcome.result == 0;
}
