#pragma once

#include "core/ambreltestexport.h"
#include "opsconfig/norvanecacherecord.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The records the show and click reports read, by request code and, for a code
// of several comma-separated parts, also by each part.
class AMBREL_TEST_EXPORT KNorvaneReportMap
{
public:
    bool contains(const QString& code) const;
    // Keeps `record` under `code`; a several-part code also gives every part an
    // entry with the first report map of that part's channel.
    void store(const QString& code, const NorvaneCacheRecord& record);
    // The record under `code`, else under `altKey`; `usedAltKey` says which.
    std::optional<NorvaneCacheRecord> find(const QString& code, const QString& altKey,
                                           bool* usedAltKey) const;

    // Whether `code` names more than one channel.
    static bool isSeveralCodes(const QString& code);

private:
    void splitLocked(const QString& code, const NorvaneCacheRecord& record);

    mutable QMutex m_mutex;
    QHash<QString, NorvaneCacheRecord> m_records;
};
