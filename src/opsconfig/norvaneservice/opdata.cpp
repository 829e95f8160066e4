#include "opsconfig/norvaneservice/opdata.h"

#include <QJsonDocument>

namespace norvaneservice {

namespace {

const char kSkuWord[] = "sku";
const char kPrivilegeWord[] = "privilege";
const char kUserWord[] = "user";

constexpr int kSkuChange = 1;
constexpr int kPrivilegeChange = 2;
constexpr int kUserChange = 3;

} // namespace

QJsonObject OpData::answer() const
{
    if (parsedResponse)
        return *parsedResponse;
    return QJsonDocument::fromJson(data.response.toUtf8()).object();
}

OpData OpData::fromChannelData(const OpChannelData& row)
{
    OpData item;
    item.key = row.channel;
    item.data = row;
    for (const QString& word : row.listenChange) {
        int type = 0;
        if (word == QLatin1String(kSkuWord))
            type = kSkuChange;
        else if (word == QLatin1String(kPrivilegeWord))
            type = kPrivilegeChange;
        else if (word == QLatin1String(kUserWord))
            type = kUserChange;
        // Unknown words leave type at 0 and repeats are dropped: "user", "sku", "other", "sku"
        // gives 3, 1.
        if (type != 0 && !item.changeTypes.contains(type))
            item.changeTypes << type;
    }
    return item;
}

QList<OpData> OpData::fromChannelData(const QList<OpChannelData>& rows)
{
    QList<OpData> items;
    items.reserve(rows.size());
    for (const OpChannelData& row : rows)
        items << fromChannelData(row);
    return items;
}

} // namespace norvaneservice
