#include "opsconfig/norvaneservice/db/optablecreater.h"

#include "opsconfig/norvaneservice/db/dbaccess.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

namespace {

// The UNIQUE constraint is what the upsert's ON CONFLICT relies on. With NOCASE, channels "Ab1"
// and "aB1" share a row. A table that already exists is left as it is, so a column added here
// would not reach it.
const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS norvaneOp (id INTEGER PRIMARY KEY AUTOINCREMENT,channel VARCHAR(40) COLLATE "
    "NOCASE NOT NULL,response text NOT NULL,dirty BOOLEAN NOT NULL,expire_at BIGINT NOT NULL,extra_data TEXT "
    "NOT NULL,listen_change VARCHAR(60),mk_key TEXT,lang VARCHAR(20),user_id VARCHAR(20),last_code "
    "BIGINT,version BIGINT DEFAULT 0,UNIQUE(channel,lang, user_id));";

const char kStoredTable[] = "SELECT sql FROM sqlite_master WHERE type='table' AND name='norvaneOp'";

// The statement as SQLite keeps it: without "IF NOT EXISTS" and the closing semicolon.
QString storedStatement()
{
    QString statement = QLatin1String(kCreateTable);
    statement.remove(QStringLiteral("IF NOT EXISTS "));
    statement.chop(1);
    return statement;
}

} // namespace

OpTableCreater::OpTableCreater() = default;
OpTableCreater::~OpTableCreater() = default;

bool OpTableCreater::Run(norvaneservice::DBAccess* connection)
{
    if (!connection)
        return false;
    const bool result = connection->db().execDML(QLatin1String(kCreateTable));
    NORVANE_LOG_INFO(L"result %d", result ? 1 : 0);
    return result;
}

bool OpTableCreater::holdsOwnTable(norvaneservice::DBAccess* connection)
{
    vmolite::KDBQuery query;
    if (!connection || !connection->db().execQuery(QLatin1String(kStoredTable), query) || query.eof())
        return true;
    try {
        return query.getStringField(0) == storedStatement();
    } catch (const CppSQLite3Exception&) {
        return true;
    }
}
