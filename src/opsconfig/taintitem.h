#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A change notice found in a reply: a newer version of a channel's content exists.
struct TaintItem
{
    bool sameAsRequest = false; // the channel is the request's code (ignoring case)
    QString channelCode;
    qint64 version = 0;
};

Q_DECLARE_METATYPE(TaintItem)
Q_DECLARE_METATYPE(QList<TaintItem>)
