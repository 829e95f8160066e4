#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <atomic>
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

Q_DECLARE_METATYPE(TransferResult)

// Decides who ends a transfer: its answer on the network thread, or its deadline on the manager's
// thread. Only the first to take it reports; a download whose deadline won never commits its file.
using TransferClaim = std::shared_ptr<std::atomic_bool>;

// One exchange with the server on the network thread: sends on a later turn of
// the event loop, refuses bodies over the limit, and writes a successful
// answer into a file atomically when asked to. finished() is emitted exactly
// once unless the transfer is deleted first, which aborts it quietly, or its
// claim was taken by the deadline, which ends it just as quietly.
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        QNetworkRequest request;
        QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation;
        QByteArray body;
        qint64 bodyLimit = 0;
        TransferClaim claim; // set by the manager; null: this transfer always reports
        QString filePath;    // non-empty: a 2xx body goes into this file, not into the result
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
    bool claimEnd();
    void finish(TransferResult result);
    void abandon();
    void dropReply();

    QPointer<QNetworkAccessManager> m_access;
    Setup m_setup;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_claimed = false;
};
