#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// One channel's configuration as the newer service parsed it (a row of the
// operations database).
struct OpChannelData
{
    QString channel;
    QString response; // compact JSON text handed to callers
    QDateTime expireAt;
    QString mkKey;
    QString userId;
    QString lang;
    QStringList listenChange; // "sku", "privilege", "user"
    QJsonObject extraData;
    QString id;
    QString cdnUrl; // content to fetch from here; such rows are never stored
};

namespace norvaneservice {

// A cached item of the newer service.
struct OpData
{
    QString key;
    bool dirty = false;
    QList<int> changeTypes; // 1 sku, 2 privilege, 3 user
    OpChannelData data;
    // data.response parsed, kept by the memory cache when it files the item so
    // that its hits parse nothing.
    std::optional<QJsonObject> parsedResponse;

    // What callers get: the kept object, else data.response parsed now (an
    // empty object when it is no JSON object).
    QJsonObject answer() const;

    // A clean item filed under the row's channel, with the change types its
    // listen words ask for.
    static OpData fromChannelData(const OpChannelData& row);
    static QList<OpData> fromChannelData(const QList<OpChannelData>& rows);
};

} // namespace norvaneservice

Q_DECLARE_METATYPE(norvaneservice::OpData)
Q_DECLARE_METATYPE(QList<norvaneservice::OpData>)
