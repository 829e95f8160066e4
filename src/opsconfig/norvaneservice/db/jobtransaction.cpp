#include "opsconfig/norvaneservice/db/jobtransaction.h"

#include "opsconfig/norvaneservice/db/dbaccess.h"

#include "vmolite/db/kdb.h"

namespace {

const int kDatabaseExceptionResult = -1;
const int kUnknownExceptionResult = -2;

} // namespace

JobTransaction JobTransaction::run(norvaneservice::DBAccess& connection,
                                   const std::function<int(vmolite::KDB&)>& body)
{
    vmolite::KDB& db = connection.db();
    JobTransaction outcome;
    try {
        db.beginTransaction();
        outcome.result = body(db);
    } catch (const CppSQLite3Exception& e) {
        outcome.failure = Failure::DatabaseError;
        outcome.errorCode = e.errorCode();
        outcome.errorMessage = e.errorMessage();
        outcome.result = kDatabaseExceptionResult;
    } catch (...) {
        outcome.failure = Failure::Unknown;
        outcome.result = kUnknownExceptionResult;
    }
    // Rows written before a failing one are kept: each row stands alone.
    if (!db.endTransaction() && outcome.result == 0)
        outcome.result = db.lastErrorCode();
    connection.noteFailure(outcome.failure == Failure::DatabaseError ? outcome.errorCode : outcome.result);
    return outcome;
}
