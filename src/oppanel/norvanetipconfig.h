#pragma once

#include <QJsonObject>
#include <QString>

// The common envelope of one configuration object of the Norvane service.
struct NorvaneTipConfig
{
    static constexpr int NoFrequency = -9999; // days or times without a frequency

    QString channelCode;     // "channel_code"
    QString popupTiming;     // "popup_timing", reported as "win_position"
    QString payRetainCode;   // "pay_retain_code": channel of the reasons questionnaire
    QString type;            // "type": "toast", "dialog", "widget", "popup" or "text_link"
    int days = NoFrequency;  // "sub_material_frequency" -> "days"
    int times = NoFrequency; // "sub_material_frequency" -> "times"
    QString mkKey;           // "mk_key"
    QString recId;           // "rec_id"
    QString recSign;         // "rec_sign"
    QJsonObject config;      // the object under the key named by type

    // Texts count only when they are strings; anything else keeps the default.
    static NorvaneTipConfig fromJson(const QJsonObject& object);
};
