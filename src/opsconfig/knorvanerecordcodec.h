#pragma once

#include "opsconfig/norvanecacherecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace qlx {
class KPluginsSettings;
}

// How the older client's answers are kept in the suite's plug-in settings: the
// keys of a code's group and the encryption of its "data".
class KNorvaneRecordCodec
{
public:
    // The largest record kept, in bytes of its stored values: every process of the suite parses
    // the whole settings file when it opens it, so one large answer would slow every later start.
    static constexpr int MaxStoredRecordBytes = 256 * 1024;

    // Uses the cache key of the installation (norvaneCacheKey).
    KNorvaneRecordCodec();
    explicit KNorvaneRecordCodec(const QByteArray& key);

    // A record of `settings` positioned in a code's group. False, with the
    // record dirty and expired, when there is no "data" or it does not decrypt
    // to an answer. Its "dc" is kept as stored (storedDc), not parsed. An expiry further ahead than the
    // longest allowed age from now (an edited file, or one written under a wrong clock) counts as expired.
    bool readRecord(const qlx::KPluginsSettings& settings, NorvaneCacheRecord& record) const;
    // False, with nothing written, when the record is over MaxStoredRecordBytes.
    bool writeRecord(const NorvaneCacheRecord& record, qlx::KPluginsSettings& settings,
                     int* storedBytes = nullptr) const;
    // Base64 of the AES-256-ECB encryption of the UTF-8 text; empty for an empty text.
    QByteArray encryptData(const QString& text) const;
    // The plain bytes of encryptData's output; empty when it does not decrypt.
    QByteArray decryptData(const QByteArray& base64) const;
    // The record's {"values": [report map...]}: its dc, else its stored "dc" parsed.
    static QJsonObject reportMaps(const NorvaneCacheRecord& record);
    // A stored "expired" text, local time as "yyyy-MM-dd HH:mm:ss", in UTC. Invalid when it is no
    // date and time, or names a local time the clocks skipped.
    static QDateTime expiryFromText(const QByteArray& text);

private:
    QByteArray m_key;
};
