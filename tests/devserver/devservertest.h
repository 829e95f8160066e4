#pragma once

#include "knorvanedevserver.h"

#include "support/ambreltest.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

// One answer as a client saw it.
struct HttpResult
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray& name) const;
    QJsonObject json() const;
    // The "channel_code" of every item of "data", in order.
    QStringList dataCodes() const;
};

// A running server on a free port with an empty fixture folder, and a client without proxy.
class DevServerTest : public testsupport::AmbrelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString fixturePath(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& content) const;
    void writeItem(const QString& code, const QJsonObject& extra = QJsonObject()) const;
    static QJsonObject item(const QString& code, const QJsonObject& extra = QJsonObject());

    QNetworkReply* startPost(const QString& path, const QByteArray& body,
                             const QList<QNetworkReply::RawHeaderPair>& headers = {});
    HttpResult post(const QString& path, const QByteArray& body,
                    const QList<QNetworkReply::RawHeaderPair>& headers = {});
    HttpResult postCodes(const QString& codes,
                         const QString& path = QLatin1String(KNorvaneDevServer::SingleChannelPath));
    HttpResult get(const QString& path);
    static HttpResult wait(QNetworkReply* reply, int timeoutMs = 10000);
    // Sends raw bytes on a fresh connection and returns what came back until the server closed.
    QByteArray sendRaw(const QByteArray& bytes, bool closeAfterWrite = false);

    QTemporaryDir m_dir;
    QString m_fixtures;
    KNorvaneDevServer m_server;
    QNetworkAccessManager m_nam;
};
