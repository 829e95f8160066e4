#include "opsconfig/norvaneservice/db/opchanneldataquery.h"

#include "opsconfig/norvaneservice/db/dbaccess.h"

#include "core/accounthelpers.h"
#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include "qlx/i18n.h"
#include "qlx/qlxclock.h"

#include <QJsonDocument>

namespace {

const int kLanguageFormat = 2;
const char kListenSeparator[] = ",";

// These are positions in the SELECT list below, so both must be changed together and in the same
// order.
enum Column
{
    ChannelColumn,
    ResponseColumn,
    ExpireAtColumn,
    ExtraDataColumn,
    ListenChangeColumn,
    MkKeyColumn,
};

QString selectStatement(int codeCount, bool ignoreExpiry)
{
    QStringList placeholders;
    // One placeholder per code: two codes give "IN (?,?)". With no codes SQLite accepts the empty
    // list and matches nothing, so the read succeeds without rows.
    for (int i = 0; i < codeCount; ++i)
        placeholders << QStringLiteral("?");
    QString sql = QStringLiteral("SELECT channel, response, expire_at, extra_data, listen_change, mk_key "
                                 "FROM norvaneOp WHERE channel IN (%1) AND lang=? AND user_id=? AND dirty=0")
                      .arg(placeholders.join(QLatin1Char(',')));
    if (!ignoreExpiry)
        sql += QStringLiteral(" AND expire_at>=?");
    return sql;
}

} // namespace

bool OpChannelDataQuery::Run(norvaneservice::DBAccess* connection, const QStringList& codes,
                             QList<OpChannelData>* rows, bool ignoreExpiry)
{
    if (!connection || !rows)
        return false;
    const QString userId = currentUserId();
    const QString lang = qlx::i18n::language(kLanguageFormat, true);
    const QString sql = selectStatement(codes.size(), ignoreExpiry);

    vmolite::KDB& db = connection->db();
    QList<OpChannelData> found;
    const auto failed = [&](int errorCode) {
        connection->forgetStatement(sql);
        NORVANE_LOG_INFO(L"execQuery failed %s", sql.toStdWString().c_str());
        connection->noteFailure(errorCode);
        return false;
    };
    try {
        vmolite::KDBStatement& statement = connection->statement(sql);
        int position = 1;
        for (const QString& code : codes)
            statement.bind(position++, code);
        statement.bind(position++, lang);
        statement.bind(position++, userId);
        if (!ignoreExpiry)
            statement.bind(position++, qlx::currentMSecsSinceEpoch() / 1000);

        vmolite::KDBQuery query;
        if (!db.execQuery(statement, query))
            return failed(db.lastErrorCode());
        for (; !query.eof(); query.nextRow()) {
            OpChannelData row;
            row.channel = query.getStringField(ChannelColumn);
            row.response = query.getStringField(ResponseColumn);
            row.expireAt = QDateTime::fromSecsSinceEpoch(query.getInt64Field(ExpireAtColumn, 0), Qt::UTC);
            row.extraData = QJsonDocument::fromJson(query.getStringField(ExtraDataColumn).toUtf8()).object();
            row.listenChange =
                query.getStringField(ListenChangeColumn).split(QLatin1String(kListenSeparator));
            row.mkKey = query.getStringField(MkKeyColumn);
            row.lang = lang;
            row.userId = userId;
            found.append(row);
        }
    } catch (const CppSQLite3Exception& e) {
        return failed(e.errorCode());
    }
    rows->append(found);
    return true;
}
