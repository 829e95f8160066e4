#pragma once

#include "opsconfig/norvanecacherecord.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The records the show and click reports read, by request code and, for a code
// of several comma-separated parts, also by each part. A record's report maps
// are parsed and split by part when a report first asks for them.
class KNorvaneReportMap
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
    struct Entry
    {
        NorvaneCacheRecord record;
        // A part of a several-part code: only the first map of channel `part` counts.
        bool isPart = false;
        QString part;
        bool made = false; // record.dc holds the maps this entry answers with
    };

    static void make(Entry& entry);

    mutable QMutex m_mutex;
    mutable QHash<QString, Entry> m_records;
};
