#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QVariantMap>

// The settings of one HTTP request of the network plug-in. The manager that
// created it owns it: it lives until the request has been answered (or, when
// it is never sent, until the manager is released). Never delete it.
class INetworkRequest
{
public:
    // Replaces every header set so far (name -> value as text).
    virtual void setHeaders(const QVariantMap& headers) = 0;
    // The request body. A non-empty content type becomes the "Content-Type"
    // header; an empty one keeps whatever the headers say.
    virtual void setBody(const QByteArray& body, const QString& contentType) = 0;
    // Time the whole request may take, in ms; 0 or less: the manager's default.
    virtual void setTimeout(int ms) = 0;
    // Adds headers and keeps those set earlier; a name already set (in any
    // letter case) takes the new value.
    virtual void addHeaders(const QVariantMap& headers) = 0;
    // The cookies sent with the request, and the only ones: the plug-in keeps
    // no cookie jar of its own.
    virtual void setCookies(const QList<QNetworkCookie>& cookies) = 0;
    // Values that travel with the request and come back with its reply.
    virtual void setProperties(const QVariantMap& properties) = 0;
    virtual QVariantMap properties() const = 0;

protected:
    virtual ~INetworkRequest() = default;
};
