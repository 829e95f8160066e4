#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "opsconfig/knorvanefiledrequest.h"
#include "opsconfig/taintitem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class KNorvaneConfig;

// What a reply's body says, before anything is recorded or answered.
struct KNorvaneParsedReply
{
    qint64 respCode = 0; // the body's "code"
    QString msg;
    bool hasData = false; // the body has a "data" array
    QList<QJsonObject> configs;
    qint64 maxAgeSeconds = 0; // as the reply gave it; the default when none did
    QList<QVariantMap> dcList;
    QStringList listenWords;
    QList<TaintItem> taints;
    QMap<QString, QString> mkByChannel; // "mk_key" by "channel_code"
};

// Turns the answer to one attempt of a request into the request's end: parses
// and caches a reply, or retries a failed attempt and finally reports the
// failure. Every end goes through the filed request's finish.
class KNorvaneReplyHanlder : public QObject
{
    Q_OBJECT

public:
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

    // `request` is this attempt of `filed`.
    KNorvaneReplyHanlder(const NorVaneRequestInfo& request, KNorvaneConfig* config,
                         const KNorvaneFiledRequestPtr& filed, QObject* parent = nullptr);
    ~KNorvaneReplyHanlder() override;

    void dataProcess(const QByteArray& body, const QString& sendUser, qint64 elapsedMs);
    // delaySeconds -1: the default delay.
    void errorProcess(const QString& sendUser, qint64 elapsedMs, int error, int http, int delaySeconds);

    // Parses only: false when the body has no "data" array (the lists then stay empty).
    static bool parseReplyData(const NorVaneRequestInfo& request, qint64 elapsedMs, const QByteArray& body,
                               KNorvaneParsedReply& reply);

    // The delay of a retry without "Retry-After": DefaultRetryDelayMs, unless the knob
    // platform::tuning::norvaneRetryDelayMs is set (tests, ambrel-host get --retry-delay).
    static int retryDelayMs();

private:
    // The diagnostic "response" of the code's settings group (written to the file
    // now with `flush`, else by the save that follows) and the request-result
    // events of a parsed reply.
    void recordReply(const KNorvaneParsedReply& reply, qint64 elapsedMs, bool flush) const;

    NorVaneRequestInfo m_request;
    QPointer<KNorvaneConfig> m_config;
    KNorvaneFiledRequestPtr m_filed;
};
