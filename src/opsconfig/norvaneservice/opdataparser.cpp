/*
 * Turns the body of an answer into rows, taints and a status code. A root with from_cdn set to
 * true yields a single row of content; any other root yields one row for each element of its data
 * array that names a channel. User and language come from the request properties, not from the
 * body, so setRequestProperties has to be called before parse. The latest result is also kept in
 * the parser, where items() converts its rows into cache items.
 */
#include "opsconfig/norvaneservice/opdataparser.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"
#include "qlx/qlxclock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <limits>

namespace norvaneservice {

namespace {

const char kCode[] = "code";
const char kMsg[] = "msg";
const char kData[] = "data";
const char kFromCdn[] = "from_cdn";
const char kChannelCode[] = "channel_code";
const char kMaxAgeSec[] = "max_age_sec";
const char kId[] = "id";
const char kName[] = "name";
const char kMkKey[] = "mk_key";
const char kListenChange[] = "listen_change";
const char kCdnUrl[] = "cdn_url";
const char kConfig[] = "config";
const char kMaterial[] = "material";
const char kElement[] = "element";
const char kStyleId[] = "style_id";
const char kSystemId[] = "system_id";
const char kPackageId[] = "package_id";
const char kAbGroup[] = "ab_group";
const char kActivityId[] = "activity_id";
const char kActivityName[] = "activity_name";
const char kMaterialId[] = "material_id";
const char kTaints[] = "taints";
const char kVersion[] = "version";
const char kUserIdProperty[] = "userId";
const char kLangProperty[] = "lang";

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A JSON number that is a whole number within 64 bits; big integers keep every digit.
bool readInteger(const QJsonValue& value, qint64& out)
{
    // On false, out keeps its former value, so a caller can put a default there beforehand.
    if (!value.isDouble())
        return false;
    const QVariant variant = value.toVariant();
    if (variant.type() == QVariant::LongLong || variant.type() == QVariant::Int) {
        out = variant.toLongLong();
        return true;
    }
    const double number = value.toDouble();
    // 2^63 is exact as a double; anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // The lower bound is inclusive because -2^63 itself fits. These checks must come before the
    // cast, which is undefined for a double outside the range.
    if (!std::isfinite(number) || number != std::trunc(number) || number >= kLimit || number < -kLimit)
        return false;
    out = static_cast<qint64>(number);
    return true;
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Null counts as absent, so no explicit null is copied. The value keeps its JSON type: a numeric
// id stays a number in the target.
void copyWhenPresent(const QJsonObject& from, const char* fromKey, QJsonObject& to, const char* toKey)
{
    const QJsonValue value = from.value(key(fromKey));
    if (!value.isUndefined() && !value.isNull())
        to.insert(key(toKey), value);
}

// Turns a lifetime in seconds into an absolute time counted from now. A missing value takes the
// default silently, while null, text or a fraction takes it with a note. Values beyond the limit
// are cut to it with their sign kept, so a negative age gives an expiry already in the past.
QDateTime expiry(const QJsonObject& element, QStringList& notes)
{
    const QJsonValue value = element.value(key(kMaxAgeSec));
    qint64 seconds = OpDataParser::kDefaultMaxAgeSeconds;
    if (!readInteger(value, seconds)) {
        seconds = OpDataParser::kDefaultMaxAgeSeconds;
        if (!value.isUndefined())
            notes << QStringLiteral("max_age_sec not an integer, %1 s used").arg(seconds);
    } else if (seconds > OpDataParser::kMaxAgeLimitSeconds || seconds < -OpDataParser::kMaxAgeLimitSeconds) {
        notes << QStringLiteral("max_age_sec %1 out of range, cut").arg(seconds);
        seconds = seconds > 0 ? OpDataParser::kMaxAgeLimitSeconds : -OpDataParser::kMaxAgeLimitSeconds;
    }
    // In UTC: comparing local times reads the zone file on every check.
    return QDateTime::fromMSecsSinceEpoch(qlx::currentMSecsSinceEpoch(), Qt::UTC).addSecs(seconds);
}

// A value that is not an array gives an empty list, and entries that are not strings are passed
// over.
QStringList listenWords(const QJsonValue& value)
{
    QStringList words;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& word : array) {
        if (word.isString())
            words << word.toString();
    }
    return words;
}

// The taints of one element, each (channel ignoring case, version) once per answer.
void collectTaints(const QJsonObject& element, QList<ExpirePayload>& taints, QSet<QString>& seen,
                   QStringList& notes)
{
    const QJsonArray array = element.value(key(kTaints)).toArray();
    for (const QJsonValue& entry : array) {
        const QJsonObject taint = entry.toObject();
        const QString channel = taint.value(key(kChannelCode)).toString();
        qint64 version = 0;
        // A missing channel, or a version that is missing, fractional or below 1, drops the entry
        // without a note.
        if (channel.isEmpty() || !readInteger(taint.value(key(kVersion)), version) || version < 1)
            continue;
        // Versions are read as 64 bits but stored as int, so larger ones are dropped here instead
        // of being changed by the cast below.
        if (version > std::numeric_limits<int>::max()) {
            notes << QStringLiteral("taint %1 version %2 out of range, dropped").arg(channel).arg(version);
            continue;
        }
        // "Ab" and "AB" with version 3 both become "ab", a newline and "3", so only the first is
        // kept, in its own spelling. The separator keeps channel "a1" version 2 apart from channel
        // "a" version 12.
        const QString identity = channel.toLower() + QLatin1Char('\n') + QString::number(version);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        taints << ExpirePayload{channel, static_cast<int>(version)};
    }
}

OpChannelData parseItem(const QJsonObject& element, const QVariantMap& properties, QStringList& notes)
{
    OpChannelData item;
    item.userId = properties.value(key(kUserIdProperty)).toString();
    item.lang = properties.value(key(kLangProperty)).toString();
    item.channel = element.value(key(kChannelCode)).toString();
    item.expireAt = expiry(element, notes);
    item.id = element.value(key(kId)).toString();
    item.mkKey = element.value(key(kMkKey)).toString();
    item.listenChange = listenWords(element.value(key(kListenChange)));
    item.cdnUrl = element.value(key(kCdnUrl)).toString();

    const QJsonArray materials = element.value(key(kConfig)).toObject().value(key(kMaterial)).toArray();
    // Only the first material counts. The emptiness test is needed because first() requires a
    // non-empty array.
    const QJsonValue first = materials.isEmpty() ? QJsonValue() : materials.first();
    const QJsonObject material = first.toObject();
    // Without a material object the response stays an empty string. A material that lacks an
    // element object still gives a JSON object, holding mk_key alone.
    if (first.isObject()) {
        QJsonObject content = material.value(key(kElement)).toObject();
        content.insert(key(kMkKey), item.mkKey);
        item.response = compact(content);
    }

    copyWhenPresent(element, kChannelCode, item.extraData, kChannelCode);
    copyWhenPresent(element, kMkKey, item.extraData, kMkKey);
    // The element's id and name are stored under activity names, which keeps them apart from the
    // material's own id, stored as material_id below. With no material object, the last two copies
    // add nothing.
    copyWhenPresent(element, kId, item.extraData, kActivityId);
    copyWhenPresent(element, kName, item.extraData, kActivityName);
    copyWhenPresent(element, kSystemId, item.extraData, kSystemId);
    copyWhenPresent(element, kPackageId, item.extraData, kPackageId);
    copyWhenPresent(element, kAbGroup, item.extraData, kAbGroup);
    copyWhenPresent(material, kId, item.extraData, kMaterialId);
    copyWhenPresent(material, kStyleId, item.extraData, kStyleId);
    return item;
}

} // namespace

void OpDataParser::setRequestProperties(const QVariantMap& properties)
{
    m_result.properties = properties;
}

QList<OpData> OpDataParser::items() const
{
    return OpData::fromChannelData(m_result.items);
}

bool OpDataParser::parse(const QByteArray& body, ResponseResult& out)
{
    // The previous result is replaced before anything can fail, so after a malformed body neither
    // out nor items() still shows an older answer. Only the request properties carry over.
    ResponseResult result;
    result.properties = m_result.properties;
    m_result = result;
    out = result;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        NORVANE_LOG_ERROR(L"malformed answer: %s at %d, size %d", error.errorString().toStdWString().c_str(),
                          error.offset, body.size());
        return false;
    }
    if (!document.isObject()) {
        NORVANE_LOG_ERROR(L"answer is not an object, size %d", body.size());
        return false;
    }
    const QJsonObject root = document.object();
    QStringList notes;

    // Only a JSON true selects this branch; 1 or "true" falls through to the data array.
    if (root.value(key(kFromCdn)).toBool(false)) {
        const QJsonValue element = root.value(key(kElement));
        // A CDN body without content would replace the stored content with nothing.
        if (!element.isObject()) {
            NORVANE_LOG_ERROR(L"cdn answer without element object");
            return false;
        }
        // No channel, key or expiry is read in this branch, so those fields stay unset in the row,
        // and mk_key is not added to the content as parseItem does.
        OpChannelData item;
        item.userId = result.properties.value(key(kUserIdProperty)).toString();
        item.lang = result.properties.value(key(kLangProperty)).toString();
        item.response = compact(element.toObject());
        copyWhenPresent(root, kId, item.extraData, kMaterialId);
        copyWhenPresent(root, kStyleId, item.extraData, kStyleId);
        result.items << item;
        m_result = result;
        out = result;
        return true;
    }

    // A missing code passes silently and an unreadable one is only logged. A non-zero code does
    // not end parsing either: the return value depends on the data array.
    const QJsonValue code = root.value(key(kCode));
    if (!code.isUndefined() && !readInteger(code, result.code))
        NORVANE_LOG_ERROR(L"code not a 64-bit integer, 0 used");
    result.message = root.value(key(kMsg)).toString();

    const QJsonValue data = root.value(key(kData));
    if (!data.isArray() || data.toArray().isEmpty()) {
        NORVANE_LOG_ERROR(L"answer without data items, code %lld", result.code);
        // Code and message are handed out despite the false return, so the caller can still see
        // what the server reported.
        m_result = result;
        out = result;
        return false;
    }

    QSet<QString> seenTaints;
    int skipped = 0;
    const QJsonArray elements = data.toArray();
    for (const QJsonValue& value : elements) {
        const QJsonObject element = value.toObject();
        // Taints are collected before the channel check, so an element that is skipped for lacking
        // a channel still delivers them.
        collectTaints(element, result.taints, seenTaints, notes);
        // An item without a channel cannot be filed under any code.
        if (element.value(key(kChannelCode)).toString().isEmpty()) {
            ++skipped;
            continue;
        }
        result.items << parseItem(element, result.properties, notes);
    }
    if (skipped > 0)
        notes << QStringLiteral("%1 of %2 data elements without channel_code skipped")
                     .arg(skipped)
                     .arg(elements.size());
    for (const QString& note : qAsConst(notes))
        NORVANE_LOG_ERROR(L"%s", note.toStdWString().c_str());

    // Reached even when every element was skipped, so true can come with an empty item list,
    // possibly with taints alone.
    m_result = result;
    out = result;
    return true;
}

} // namespace norvaneservice
