/*
 * Looks up headers and JSON in a received request and limits the memory it takes. trimBody drops a
 * large body for good, so whatever reads the body has to run first.
 */
#include "knorvanedevrequest.h"

#include <QCryptographicHash>
#include <QJsonDocument>

QByteArray KNorvaneDevRequest::header(const QByteArray& name) const
{
    QByteArray value;
    bool found = false;
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A flag is used because the first value may be empty: "" and "b" still give ", b".
        if (found)
            value += ", ";
        value += h.second;
        found = true;
    }
    return value;
}

bool KNorvaneDevRequest::hasHeader(const QByteArray& name) const
{
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonObject KNorvaneDevRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

void KNorvaneDevRequest::trimBody(qint64 maxBytes)
{
    bodySize = body.size();
    if (bodySize <= maxBytes)
        return;
    bodySha256 = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    body = QByteArray();
}

qint64 KNorvaneDevRequest::keptBytes() const
{
    // QString holds two bytes per character, hence the doubling.
    qint64 bytes = body.size() + method.size() + 2 * (path.size() + query.size());
    for (const Header& h : headers)
        bytes += h.first.size() + h.second.size();
    return bytes;
}
