#include "opsconfig/norvaneservice/db/opdataupdater.h"

#include "opsconfig/norvaneservice/db/dbaccess.h"
#include "opsconfig/norvaneservice/db/jobtransaction.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include <QJsonDocument>

namespace {

// A row of the same channel, language and user is updated in place: its key
// columns already hold those values, and the new ones come from the row the
// insert would have added, so each value is bound once.
const char kUpsert[] =
    "INSERT INTO norvaneOp(channel, response, dirty, expire_at, extra_data, listen_change, mk_key, lang, "
    "user_id, last_code) VALUES(?, ?, 0, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(channel, lang, user_id) DO UPDATE "
    "SET response = excluded.response, dirty = 0, expire_at = excluded.expire_at, extra_data = "
    "excluded.extra_data, listen_change = excluded.listen_change, mk_key = excluded.mk_key, last_code = "
    "excluded.last_code;";
const char kListenSeparator[] = ",";

qint64 secondsSinceEpoch(const QDateTime& at)
{
    // expire_at is NOT NULL, so an item without a valid expiry is stored as 0.
    return at.isValid() ? at.toSecsSinceEpoch() : 0;
}

void bindItem(vmolite::KDBStatement& statement, const OpChannelData& item, qint64 code)
{
    statement.bind(1, item.channel);
    statement.bind(2, item.response);
    statement.bind(3, secondsSinceEpoch(item.expireAt));
    statement.bind(4, QString::fromUtf8(QJsonDocument(item.extraData).toJson(QJsonDocument::Compact)));
    statement.bind(5, item.listenChange.join(QLatin1String(kListenSeparator)));
    statement.bind(6, item.mkKey);
    statement.bind(7, item.lang);
    statement.bind(8, item.userId);
    statement.bind(9, code);
}

} // namespace

OpDataUpdater::OpDataUpdater() = default;
OpDataUpdater::~OpDataUpdater() = default;

bool OpDataUpdater::Run(norvaneservice::DBAccess* connection, const norvaneservice::ResponseResult& result)
{
    if (!connection)
        return false;
    // Made once: the statement is looked up by its text on every write.
    static const QString sql = QLatin1String(kUpsert);
    const JobTransaction outcome = JobTransaction::run(*connection, [&](vmolite::KDB&) {
        vmolite::KDBStatement& statement = connection->statement(sql);
        // With every item at a CDN address nothing runs, which is a success.
        int last = 0;
        for (const OpChannelData& item : result.items) {
            if (!item.cdnUrl.isEmpty())
                continue;
            bindItem(statement, item, result.code);
            last = statement.execDML();
            if (last != 0)
                break;
        }
        return last;
    });

    // Compiled again next time: a statement that failed may no longer fit the file.
    if (outcome.result != 0)
        connection->forgetStatement(sql);
    if (outcome.failure == JobTransaction::Failure::DatabaseError) {
        NORVANE_LOG_ERROR(L"insert or update CppSQLite3Exception happened. sql=%s, error=%d, errorMsg=%s",
                          sql.toStdWString().c_str(), outcome.errorCode,
                          outcome.errorMessage.toStdWString().c_str());
    } else if (outcome.failure == JobTransaction::Failure::Unknown) {
        NORVANE_LOG_ERROR(L"insert or update unknown exception happened. sql=%s", sql.toStdWString().c_str());
    }
    NORVANE_LOG_INFO(L"result %d", outcome.result);
    return outcome.result == 0;
}
