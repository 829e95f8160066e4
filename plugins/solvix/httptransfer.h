#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <memory>

class QNetworkReply;
class QSaveFile;

// How one exchange with the server ended.
struct TransferResult
{
    int error = 0; // a NetworkError value
    int httpStatus = 0;
    QVariantMap headers;
    QByteArray body;
    QString detail; // why it failed, for the log
};

// One exchange with the server: sends on a later turn of the event loop, ends
// on its deadline, refuses bodies over the limit, and writes a successful
// answer into a file atomically when asked to. finished() is emitted exactly
// once unless the transfer is deleted first, which aborts it quietly.
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        QNetworkRequest request;
        QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation;
        QByteArray body;
        int timeoutMs = 0;
        qint64 bodyLimit = 0;
        QString filePath; // non-empty: a 2xx body goes into this file, not into the result
    };

    HttpTransfer(QNetworkAccessManager* access, Setup setup, QObject* parent);
    ~HttpTransfer() override;

    void start();

signals:
    void finished(const TransferResult& result);

private:
    void run();
    QNetworkReply* send();
    void onMetaDataChanged();
    void onReadyRead();
    void onReplyFinished();
    bool take(const QByteArray& chunk);
    TransferResult snapshot(int error, const QString& detail) const;
    void finish(TransferResult result);
    void dropReply();

    QPointer<QNetworkAccessManager> m_access;
    Setup m_setup;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_started = false;
    bool m_finished = false;
};
