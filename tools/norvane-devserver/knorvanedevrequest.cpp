#include "knorvanedevrequest.h"

#include <QJsonDocument>

QByteArray KNorvaneDevRequest::header(const QByteArray& name) const
{
    QByteArray value;
    bool found = false;
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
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
