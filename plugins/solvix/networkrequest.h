/*
 * Holds what a caller sets on a request until toNetworkRequest() builds the form Qt sends. The
 * operation and body are not part of that form: the manager reads them through their getters and
 * passes them to the transfer separately.
 */
#pragma once

#include "solvix/inetworkrequest.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

// The settings of one request until it is sent.
class NetworkRequest final : public INetworkRequest
{
public:
    NetworkRequest(const QUrl& url, QNetworkAccessManager::Operation operation, const QString& label);
    ~NetworkRequest() override;

    void setHeaders(const QVariantMap& headers) override;
    void setBody(const QByteArray& body, const QString& contentType) override;
    void setTimeout(int ms) override;
    void addHeaders(const QVariantMap& headers) override;
    void setCookies(const QList<QNetworkCookie>& cookies) override;
    void setProperties(const QVariantMap& properties) override;
    QVariantMap properties() const override;

    QUrl url() const { return m_url; }
    QNetworkAccessManager::Operation operation() const { return m_operation; }
    QString label() const { return m_label; }
    QByteArray body() const { return m_body; }
    int timeout() const { return m_timeoutMs; }

    // The request as Qt Network sends it.
    QNetworkRequest toNetworkRequest() const;

    // The method numbers of createRequest are Qt's operation values 1 to 5.
    static bool operationFromMethod(int method, QNetworkAccessManager::Operation* operation);
    static bool isSupportedUrl(const QUrl& url);

private:
    QUrl m_url;
    QNetworkAccessManager::Operation m_operation;
    QString m_label;
    // No two keys differ only in case; addHeaders() sees to that.
    QVariantMap m_headers;
    // When empty, a Content-Type among the headers is used as it is.
    QString m_contentType;
    QByteArray m_body;
    // Zero or less leaves the choice to the manager.
    int m_timeoutMs = 0;
    QList<QNetworkCookie> m_cookies;
    // Kept for the caller to read back; nothing of it is sent.
    QVariantMap m_properties;
};
