#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One cached answer of the older client for a request code.
struct NorvaneCacheRecord
{
    QJsonObject data; // {"values": [configuration object...]}, what callers get
    QDateTime expiry; // in UTC, so the check on a hit converts nothing; invalid: expired
    bool dirty = false;
    QJsonObject dc; // {"values": [report map...]}, for show and click reports
    // "dc" as stored (Base64 of its JSON) while it is not parsed: a record read
    // from the settings leaves it to the first report that needs it.
    QByteArray storedDc;
    QStringList sensitive; // the reply's "listen_change" words
    QString user;          // fetched for this user id
    qint64 tantVersion = 0;
    // The objects of data's "values", made on the first hit of a kept record.
    QList<QJsonObject> objects;
    bool objectsMade = false;
};
