/*
 * Keeps report records in one hash guarded by one mutex. A record stored under a several-part code
 * is filed whole and then cut down into one record per part, so a later lookup by a single channel
 * is a plain hash lookup. Lookups hand out copies made under the lock, so a caller holds nothing
 * that points into the hash.
 */
#include "opsconfig/knorvanereportmap.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

const char kCodeSeparator[] = ",";
const char kValuesKey[] = "values";
const char kChannelKey[] = "channel_code";

} // namespace

bool KNorvaneReportMap::isSeveralCodes(const QString& code)
{
    // Empty parts count, so a comma alone decides: "a,b" and "a," both give two parts, while "a"
    // and "" give one.
    return code.split(QLatin1String(kCodeSeparator), Qt::KeepEmptyParts).size() > 1;
}

bool KNorvaneReportMap::contains(const QString& code) const
{
    QMutexLocker lock(&m_mutex);
    return m_records.contains(code);
}

void KNorvaneReportMap::store(const QString& code, const NorvaneCacheRecord& record)
{
    QMutexLocker lock(&m_mutex);
    m_records.insert(code, record);
    if (isSeveralCodes(code))
        splitLocked(code, record);
}

std::optional<NorvaneCacheRecord> KNorvaneReportMap::find(const QString& code, const QString& altKey,
                                                          bool* usedAltKey) const
{
    QMutexLocker lock(&m_mutex);
    auto found = m_records.constFind(code);
    *usedAltKey = found == m_records.constEnd();
    if (*usedAltKey)
        found = m_records.constFind(altKey);
    if (found == m_records.constEnd())
        return std::nullopt;
    return found.value();
}

// Expects m_mutex to be held, as store does; the mutex is not recursive, so locking it again here
// would deadlock.
void KNorvaneReportMap::splitLocked(const QString& code, const NorvaneCacheRecord& record)
{
    const QJsonArray maps = record.dc.value(QLatin1String(kValuesKey)).toArray();
    for (const QString& part : code.split(QLatin1String(kCodeSeparator), Qt::KeepEmptyParts)) {
        // Stays empty when no map names this channel. The part is stored even then and replaces
        // its earlier entry, so find returns a record without values for it and does not go on to
        // the alternative key.
        QJsonArray matching;
        for (const QJsonValue& map : maps) {
            if (map.toObject()
                    .value(QLatin1String(kChannelKey))
                    .toString()
                    .compare(part, Qt::CaseInsensitive) == 0) {
                matching.append(map);
                break;
            }
        }
        // Only the report maps and the user are filled in; the expiry stays invalid, so this
        // record does not count as a valid cached answer.
        NorvaneCacheRecord partRecord;
        partRecord.dc = QJsonObject{{QLatin1String(kValuesKey), matching}};
        partRecord.user = record.user;
        m_records.insert(part, partRecord);
    }
}
