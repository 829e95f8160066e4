#include "opsconfig/knorvanerecordcodec.h"

#include "core/logline.h"
#include "opsconfig/knorvanereplyhanlder.h"
#include "opsconfig/norvanecachekey.h"

#include "qlx/kpluginssettings.h"
#include "qlx/mlavo.h"
#include "qlx/qlxclock.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QJsonDocument>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <limits>

namespace {

// Keys of a stored record, in its code's group.
const char kDataKey[] = "data";
const char kExpiredKey[] = "expired";
const char kDirtyKey[] = "dirty";
const char kTantVersionKey[] = "tantVersion";
const char kDcKey[] = "dc";
const char kSensitiveKey[] = "sensitive";
const char kUserKey[] = "user";
const char kValuesKey[] = "values";
const char kExpiryFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr int kAesBlock = 16;

constexpr qint64 kSecsPerDay = 24 * 60 * 60;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
// Years where Qt reads local time through mktime as it is; outside them it
// assumes standard time or a stand-in year, so those are left to Qt.
constexpr int kDirectYearFirst = 1971;
constexpr int kDirectYearLast = 2037;

// The zone's offset at `utc`, in seconds east; false when it cannot be told.
bool offsetAt(qint64 utc, long* offset)
{
    const time_t at = time_t(utc);
    tm parts{};
    if (!localtime_r(&at, &parts))
        return false;
    *offset = parts.tm_gmtoff;
    return true;
}

// The one instant whose local time is `wall` (seconds of the local date and
// time counted as if they were UTC), found with localtime_r: mktime, which Qt
// uses, loads the zone again on every call. False when the local time was
// skipped or repeated by a change of the clocks; Qt reads those as it always did.
bool uniqueInstant(qint64 wall, qint64* utc)
{
    long before = 0;
    long after = 0;
    if (!offsetAt(wall - kSecsPerDay, &before) || !offsetAt(wall + kSecsPerDay, &after))
        return false;
    bool found = false;
    for (const long offset : {before, after}) {
        const qint64 candidate = wall - offset;
        long actual = 0;
        if (!offsetAt(candidate, &actual) || actual != offset)
            continue;
        if (found && candidate != *utc)
            return false; // repeated
        *utc = candidate;
        found = true;
    }
    return found;
}

} // namespace

// Its usual form is read directly: the general date parser costs more than the
// rest of a read.
QJsonObject KNorvaneRecordCodec::reportMaps(const NorvaneCacheRecord& record)
{
    if (!record.dc.isEmpty() || record.storedDc.isEmpty())
        return record.dc;
    return QJsonDocument::fromJson(QByteArray::fromBase64(record.storedDc)).object();
}

QDateTime KNorvaneRecordCodec::expiryFromText(const QByteArray& text)
{
    const auto digits = [&text](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i) {
            if (text.at(i) < '0' || text.at(i) > '9')
                return -1;
            value = value * 10 + (text.at(i) - '0');
        }
        return value;
    };
    const bool usual = text.size() == 19 && text.at(4) == '-' && text.at(7) == '-' && text.at(10) == ' ' &&
                       text.at(13) == ':' && text.at(16) == ':';
    const int fields[] = {usual ? digits(0, 4) : -1,  usual ? digits(5, 2) : -1,  usual ? digits(8, 2) : -1,
                          usual ? digits(11, 2) : -1, usual ? digits(14, 2) : -1, usual ? digits(17, 2) : -1};
    if (std::find(std::begin(fields), std::end(fields), -1) != std::end(fields))
        return QDateTime::fromString(QString::fromUtf8(text), QLatin1String(kExpiryFormat)).toUTC();
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    if (date.year() >= kDirectYearFirst && date.year() <= kDirectYearLast) {
        const qint64 wall =
            (date.toJulianDay() - kEpochJulianDay) * kSecsPerDay + time.msecsSinceStartOfDay() / 1000;
        qint64 utc = 0;
        if (uniqueInstant(wall, &utc))
            return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
    }
    return QDateTime(date, time, Qt::LocalTime).toUTC();
}

KNorvaneRecordCodec::KNorvaneRecordCodec()
    : m_key(norvaneCacheKey())
{}

KNorvaneRecordCodec::KNorvaneRecordCodec(const QByteArray& key)
    : m_key(key)
{}

QByteArray KNorvaneRecordCodec::encryptData(const QString& text) const
{
    if (text.isEmpty())
        return QByteArray();
    const QByteArray plain = text.toUtf8();
    QByteArray cipher(qlx::mlavo::GetAesEncryptResultLen(plain.size()), '\0');
    const int written = qlx::mlavo::Aes256EcbPkcs5paddingEncrypt(
        reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
        reinterpret_cast<const unsigned char*>(m_key.constData()),
        reinterpret_cast<unsigned char*>(cipher.data()));
    if (written < 0) {
        AMBREL_LOG(Error, "encryption failed; the answer is kept in memory only");
        return QByteArray();
    }
    cipher.truncate(written);
    return cipher.toBase64();
}

QByteArray KNorvaneRecordCodec::decryptData(const QByteArray& base64) const
{
    if (base64.isEmpty())
        return QByteArray();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QByteArray();
    const int length = decoded.decoded.size() / kAesBlock * kAesBlock;
    if (length == 0)
        return QByteArray();
    QByteArray plain(length, '\0');
    const int plainLength = qlx::mlavo::Aes256EcbPkcs5paddingDecrypt(
        reinterpret_cast<const unsigned char*>(decoded.decoded.constData()), length,
        reinterpret_cast<const unsigned char*>(m_key.constData()),
        reinterpret_cast<unsigned char*>(plain.data()));
    if (plainLength < 0)
        return QByteArray();
    plain.truncate(plainLength);
    return plain;
}

bool KNorvaneRecordCodec::writeRecord(const NorvaneCacheRecord& record, qlx::KPluginsSettings& settings,
                                      int* storedBytes) const
{
    const QString data = QString::fromUtf8(QJsonDocument(record.data).toJson(QJsonDocument::Compact));
    const QByteArray encrypted = encryptData(data);
    // A record read back and never reported on keeps its stored text.
    const QByteArray dc = record.dc.isEmpty() && !record.storedDc.isEmpty()
                              ? record.storedDc
                              : QJsonDocument(record.dc).toJson(QJsonDocument::Compact).toBase64();
    const qint64 bytes = qint64(encrypted.size()) + dc.size();
    if (storedBytes)
        *storedBytes = int(qMin<qint64>(bytes, std::numeric_limits<int>::max()));
    if (bytes > MaxStoredRecordBytes)
        return false;
    settings.setValue(QLatin1String(kDataKey), encrypted);
    // Stored as local time, as it always was.
    settings.setValue(QLatin1String(kExpiredKey),
                      record.expiry.toLocalTime().toString(QLatin1String(kExpiryFormat)).toUtf8());
    settings.setValue(QLatin1String(kDirtyKey), record.dirty);
    settings.setValue(QLatin1String(kTantVersionKey), record.tantVersion);
    settings.setValue(QLatin1String(kDcKey), dc);
    settings.setValue(QLatin1String(kSensitiveKey), record.sensitive);
    settings.setValue(QLatin1String(kUserKey), record.user);
    return true;
}

bool KNorvaneRecordCodec::readRecord(const qlx::KPluginsSettings& settings, NorvaneCacheRecord& record) const
{
    const auto unusable = [&record] {
        record.dirty = true;
        record.expiry = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        return false;
    };
    if (!settings.contains(QLatin1String(kDataKey)))
        return unusable();
    // Data that does not decrypt or parse is no answer: served, it would be
    // an empty success until it expires.
    const QJsonDocument data =
        QJsonDocument::fromJson(decryptData(settings.value(QLatin1String(kDataKey)).toByteArray()));
    if (!data.isObject() || !data.object().value(QLatin1String(kValuesKey)).isArray()) {
        AMBREL_LOG(Warning, "stored answer unreadable; not used").addPair("group", settings.group());
        return unusable();
    }
    record.data = data.object();
    // Read as the local time it was written in, kept in UTC for the check on every hit.
    record.expiry = expiryFromText(settings.value(QLatin1String(kExpiredKey)).toByteArray());
    // No answer lives longer than the longest age a reply may give; beyond that it would be served
    // for ever.
    if (record.expiry.isValid() &&
        record.expiry.toSecsSinceEpoch() >
            qlx::currentSecsSinceEpoch() + KNorvaneReplyHanlder::LongestMaxAgeSeconds) {
        AMBREL_LOG(Warning, "stored expiry further ahead than the longest allowed age; counted as expired")
            .addPair("group", settings.group())
            .addPair("expired", record.expiry.toString(Qt::ISODate));
        record.expiry = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    }
    record.dirty = settings.value(QLatin1String(kDirtyKey)).toBool();
    record.tantVersion = settings.value(QLatin1String(kTantVersionKey)).toLongLong();
    // Parsed when a report needs it (reportMaps): most records are only answered.
    record.dc = QJsonObject();
    record.storedDc = settings.value(QLatin1String(kDcKey)).toByteArray();
    record.sensitive = settings.value(QLatin1String(kSensitiveKey)).toStringList();
    record.user = settings.value(QLatin1String(kUserKey)).toString();
    return true;
}
