#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "core/ambreltestexport.h"
#include "opsconfig/knorvanerequestpendinghandler.h"
#include "opsconfig/taintitem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class KNorvaneConfig;

// Turns the answer to one request into the caller's answer: parses and caches
// a reply, or retries a failed attempt and finally reports the failure; in
// every case the requests merged into it are answered too.
class AMBREL_TEST_EXPORT KNorvaneReplyHanlder : public QObject
{
    Q_OBJECT

public:
    using Ticket = KNorvaneRequestPendingHandler::Ticket;

    // A request is tried at most this many times more after its first attempt.
    static constexpr int MaxRetries = 3;
    // Retry delay when the service gives none, in ms.
    static constexpr int DefaultRetryDelayMs = 30000;
    // How long an answer is valid when the reply does not say, in seconds.
    static constexpr qint64 DefaultMaxAgeSeconds = 600;
    // The longest an answer is kept, whatever the reply asks, in seconds.
    static constexpr qint64 LongestMaxAgeSeconds = 365 * 24 * 60 * 60;
    // At most this many request-result events per reply.
    static constexpr int MaxResultEvents = 21;

    KNorvaneReplyHanlder(const NorVaneRequestInfo& request, KNorvaneConfig* config, Ticket ticket,
                         QObject* parent = nullptr);
    ~KNorvaneReplyHanlder() override;

    void dataProcess(const QByteArray& body, const QString& sendUser, qint64 elapsedMs);
    // delaySeconds -1: the default delay.
    void errorProcess(const QString& sendUser, qint64 elapsedMs, int error, int http, int delaySeconds);

    // False when the body has no "data" array (the outputs then stay empty).
    bool parseReplyData(const NorVaneRequestInfo& request, qint64 elapsedMs, const QByteArray& body,
                        QList<QJsonObject>& configs, qint64& maxAgeSeconds, QList<QVariantMap>& dcList,
                        QStringList& listenWords, QList<TaintItem>& taints);

    // The delay of a retry without "Retry-After": DefaultRetryDelayMs, unless a
    // test set one, or the environment variable AMBREL_NORVANE_RETRY_DELAY_MS
    // (a debugging aid of the sample host) gives a positive number.
    static int retryDelayMs();
    // 0 or less: back to the standard delay.
    static void setRetryDelayMs(int ms);

private:
    // The caller's answer; nothing of this handler may be used after it.
    void answerCaller(NorVaneStatus status, const QList<QJsonObject>& objects);

    NorVaneRequestInfo m_request;
    QPointer<KNorvaneConfig> m_config;
    Ticket m_ticket;
};
