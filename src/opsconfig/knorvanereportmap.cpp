/*
 * Files records for the reports and prepares their maps lazily. A record is stored unparsed, with
 * a reduced copy for each comma-separated part; the first find of an entry runs make, which
 * replaces dc with the finished maps, and later finds return that result. One mutex guards the
 * hash, and make relies on find holding it.
 */
#include "opsconfig/knorvanereportmap.h"

#include "opsconfig/knorvanerecordcodec.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

const char kCodeSeparator[] = ",";
const char kValuesKey[] = "values";
const char kChannelKey[] = "channel_code";

} // namespace

bool KNorvaneReportMap::isSeveralCodes(const QString& code)
{
    return code.contains(QLatin1String(kCodeSeparator));
}

bool KNorvaneReportMap::contains(const QString& code) const
{
    QMutexLocker lock(&m_mutex);
    return m_records.contains(code);
}

void KNorvaneReportMap::store(const QString& code, const NorvaneCacheRecord& record)
{
    QMutexLocker lock(&m_mutex);
    m_records.insert(code, Entry{record, false, QString(), false});
    if (!isSeveralCodes(code))
        return;
    // A part keeps only what its report needs: the maps to choose from and the user.
    NorvaneCacheRecord partRecord;
    partRecord.dc = record.dc;
    partRecord.storedDc = record.storedDc;
    partRecord.user = record.user;
    // For "a,b" the keys are "a,b", "a" and "b", and a part replaces whatever was stored under
    // that plain code before. "a,,b" also fills the empty key.
    for (const QString& part : code.split(QLatin1String(kCodeSeparator), Qt::KeepEmptyParts))
        m_records.insert(part, Entry{partRecord, true, part, false});
}

std::optional<NorvaneCacheRecord> KNorvaneReportMap::find(const QString& code, const QString& altKey,
                                                          bool* usedAltKey) const
{
    QMutexLocker lock(&m_mutex);
    auto found = m_records.find(code);
    *usedAltKey = found == m_records.end();
    // The flag is also true when neither key has a record, so it means something only with a
    // returned record.
    if (*usedAltKey)
        found = m_records.find(altKey);
    if (found == m_records.end())
        return std::nullopt;
    make(found.value());
    return found->record;
}

void KNorvaneReportMap::make(Entry& entry)
{
    if (entry.made)
        return;
    entry.made = true;
    const QJsonObject all = KNorvaneRecordCodec::reportMaps(entry.record);
    entry.record.storedDc.clear();
    if (!entry.isPart) {
        entry.record.dc = all;
        return;
    }
    QJsonArray matching;
    for (const QJsonValue& map : all.value(QLatin1String(kValuesKey)).toArray()) {
        if (map.toObject()
                .value(QLatin1String(kChannelKey))
                .toString()
                .compare(entry.part, Qt::CaseInsensitive) == 0) {
            matching.append(map);
            break;
        }
    }
    // Without a matching channel "values" is an empty array, and other members of the parsed maps
    // are dropped.
    entry.record.dc = QJsonObject{{QLatin1String(kValuesKey), matching}};
}
