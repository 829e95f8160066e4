#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

// One HTTP request as the development server received it.
struct KNorvaneDevRequest
{
    using Header = QPair<QByteArray, QByteArray>;

    int index = -1;        // position since the server started, from 0
    QDateTime time;        // arrival, UTC
    qint64 elapsedMs = 0;  // arrival on a monotonic clock started with the server
    QByteArray method;     // as sent, e.g. "POST"
    QString path;          // the request target without the query, not decoded
    QString query;         // the text after '?', empty when none
    QList<Header> headers; // names and values as sent, in order
    QByteArray body;       // empty when it was refused unread or is kept only by size and hash
    qint64 bodySize = 0;   // bytes of the body as received
    QByteArray bodySha256; // hex digest of a body too big to keep; empty when the body is kept
    QStringList codes;     // the channel codes the body names, in request order
    int status = 0;        // the status answered; 0 while unanswered or when closed/hung without answer

    // Header lookup ignoring case; repeated headers are joined with ", ".
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The body as a JSON object; empty when it is not one.
    QJsonObject json() const;
    // Keeps a body over `maxBytes` as its size and SHA-256 only, so that a long history stays small.
    void trimBody(qint64 maxBytes);
    // Bytes of memory the head and body take, roughly.
    qint64 keptBytes() const;
};

Q_DECLARE_METATYPE(KNorvaneDevRequest)
