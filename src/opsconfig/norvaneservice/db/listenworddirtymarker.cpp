#include "opsconfig/norvaneservice/db/listenworddirtymarker.h"

#include "opsconfig/norvaneservice/db/dbaccess.h"
#include "opsconfig/norvaneservice/db/jobtransaction.h"

#include "core/loglibbinding.h"

#include "vmolite/db/kdb.h"
#include "vmolite/db/kdbstatement.h"

namespace {

// listen_change holds words joined with ","; the word must be one of them
// alone, first, last or in the middle, not a part of a longer word.
const char kMarkDirty[] =
    "UPDATE norvaneOp SET dirty=TRUE WHERE (listen_change = ? OR listen_change LIKE ? OR "
    "listen_change LIKE ? OR listen_change LIKE ?) AND user_id=?";

constexpr int kErrorLevel = 1;
constexpr int kInfoLevel = 3;

} // namespace

bool ListenWordDirtyMarker::run(norvaneservice::DBAccess* connection, const QString& word,
                                const QString& userId, const char* function)
{
    const QString sql = QLatin1String(kMarkDirty);
    const JobTransaction outcome = JobTransaction::run(*connection, [&](vmolite::KDB& db) {
        vmolite::KDBStatement statement;
        db.compileStatement(sql, statement);
        statement.bind(1, word);
        statement.bind(2, word + QLatin1String(",%"));
        statement.bind(3, QLatin1String("%,") + word);
        statement.bind(4, QLatin1String("%,") + word + QLatin1String(",%"));
        statement.bind(5, userId);
        return statement.execDML();
    });

    const LogLibBinding& log = LogLibBinding::instance();
    const std::wstring what = word.toStdWString();
    if (outcome.failure == JobTransaction::Failure::DatabaseError) {
        log.write(kErrorLevel, "", 0, function, L"ambrel",
                  L"update dirty by %s change CppSQLite3Exception happened. sql=%s, error=%d, errorMsg=%s",
                  what.c_str(), sql.toStdWString().c_str(), outcome.errorCode,
                  outcome.errorMessage.toStdWString().c_str());
    } else if (outcome.failure == JobTransaction::Failure::Unknown) {
        log.write(kErrorLevel, "", 0, function, L"ambrel",
                  L"update dirty by %s change unknown exception happened. sql=%s", what.c_str(),
                  sql.toStdWString().c_str());
    }
    log.write(kInfoLevel, "", 0, function, L"ambrel", L"result %d", outcome.result);
    return outcome.result == 0;
}
