/*
 * Turns one JSON object into a NorvaneTipConfig: each known key is read into its field by
 * readText() or readInt(), and the value of "type" then picks which nested object becomes the
 * config.
 */
#include "oppanel/norvanetipconfig.h"

#include <QJsonValue>

namespace {

const char kChannelCode[] = "channel_code";
const char kPopupTiming[] = "popup_timing";
const char kPayRetainCode[] = "pay_retain_code";
const char kType[] = "type";
const char kFrequency[] = "sub_material_frequency";
const char kDays[] = "days";
const char kTimes[] = "times";
const char kMkKey[] = "mk_key";
const char kRecId[] = "rec_id";
const char kRecSign[] = "rec_sign";

void readText(const QJsonObject& object, const char* key, QString& member)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        member = value.toString();
}

// A missing key leaves the member as it was, while a present one overwrites it whatever it holds:
// without "days" the field stays at NoFrequency, but "days": "7" is a string and gives 0.
void readInt(const QJsonObject& object, const char* key, int& member)
{
    const QLatin1String name(key);
    if (object.contains(name))
        member = object.value(name).toInt(); // 0 when not an integer
}

} // namespace

NorvaneTipConfig NorvaneTipConfig::fromJson(const QJsonObject& object)
{
    NorvaneTipConfig envelope;
    readText(object, kChannelCode, envelope.channelCode);
    readText(object, kPopupTiming, envelope.popupTiming);
    readText(object, kPayRetainCode, envelope.payRetainCode);
    readText(object, kType, envelope.type);
    if (object.contains(QLatin1String(kFrequency))) {
        const QJsonObject frequency = object.value(QLatin1String(kFrequency)).toObject();
        readInt(frequency, kDays, envelope.days);
        readInt(frequency, kTimes, envelope.times);
    }
    readText(object, kMkKey, envelope.mkKey);
    readText(object, kRecId, envelope.recId);
    readText(object, kRecSign, envelope.recSign);
    // Needs the type read above: "toast" takes the object under "toast", and a missing or
    // non-object value there gives an empty config.
    if (!envelope.type.isEmpty())
        envelope.config = object.value(envelope.type).toObject();
    return envelope;
}
