/*
 * Carries one attempt of a request to its outcome. A body that arrived passes through dataProcess:
 * a user check, parsing into a local KNorvaneParsedReply, recording, caching, taints and last the
 * filed request's finish, which may destroy the handler. A failed attempt passes through
 * errorProcess, which schedules the next attempt on the client or finishes with NetworkError.
 * Parsing touches no member, and the client is held weakly, so steps that need it test the pointer
 * first.
 */
#include "opsconfig/knorvanereplyhanlder.h"

#include "core/accounthelpers.h"
#include "core/logline.h"
#include "core/networkplugin.h"
#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/knorvaneinfocollector.h"

#include "qlx/kpluginssettings.h"
#include "qlx/qlxclock.h"
#include "tuning/moduleknobs.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

const char kResponseKey[] = "response";
const char kResponseTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

// 2^63: JSON numbers at or beyond it have no 64-bit integer.
constexpr double kInt64Limit = 9223372036854775808.0;

// A JSON number as a 64-bit integer; numbers beyond the range saturate.
qint64 wholeNumber(double number)
{
    // A NaN fails both comparisons below and would reach the cast, where its conversion is
    // undefined.
    if (std::isnan(number))
        return 0;
    if (number >= kInt64Limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -kInt64Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

// Text of a JSON value; numbers in decimal, so ids sent as numbers survive.
QString jsonText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        const qint64 whole = wholeNumber(number);
        // Whole numbers print through the integer, since QString::number keeps six significant
        // digits of a double: 1234567 would become "1.23457e+06". 2.5 differs from its whole part
        // 2 and prints as "2.5". The limit test is needed because 2^63 saturates to the largest
        // qint64, which converts back to 2^63 and would pass as equal.
        return static_cast<double>(whole) == number && std::abs(number) < kInt64Limit
                   ? QString::number(whole)
                   : QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Accepts a number or its text: 600 and " 600 " both give 600. Text that is not an integer or is
// out of range gives 0, while a number is cut or saturated: "12.5" gives 0 but 12.5 gives 12.
qint64 jsonInt64(const QJsonValue& value)
{
    if (value.isDouble())
        return wholeNumber(value.toDouble());
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return 0;
}

// Unlike with jsonText, a missing id becomes "0" instead of an empty text, and "007" becomes "7".
QString decimal(const QJsonValue& value)
{
    return QString::number(jsonInt64(value));
}

QString responseText(qint64 respCode, const QString& msg)
{
    return QString::number(respCode) + QLatin1Char('\t') + msg +
           qlx::currentDateTime().toString(QLatin1String(kResponseTimeFormat));
}

} // namespace

KNorvaneReplyHanlder::KNorvaneReplyHanlder(const NorVaneRequestInfo& request, KNorvaneConfig* config,
                                           const KNorvaneFiledRequestPtr& filed, QObject* parent)
    : QObject(parent)
    , m_request(request)
    , m_config(config)
    , m_filed(filed)
{}

KNorvaneReplyHanlder::~KNorvaneReplyHanlder() = default;

int KNorvaneReplyHanlder::retryDelayMs()
{
    return platform::tuning::norvaneRetryDelayMs().get().value_or(DefaultRetryDelayMs);
}

void KNorvaneReplyHanlder::dataProcess(const QByteArray& body, const QString& sendUser, qint64 elapsedMs)
{
    const QString now = currentUserId();
    AMBREL_LOG(Info, QStringLiteral("rqUID: %1 ; now UID %2").arg(sendUser, now));
    // The account changed while the request was under way: the body was meant for the former user,
    // so it is neither parsed, recorded nor cached.
    if (sendUser != now) {
        m_filed->finish(sendUser, NorVaneStatus::DataInvalidate, {}, elapsedMs);
        return;
    }

    KNorvaneParsedReply reply;
    // Set before parsing, which overwrites it only when an item carries max_age_sec; the struct's
    // own 0 would make the answer expire at once.
    reply.maxAgeSeconds = DefaultMaxAgeSeconds;
    const bool ok = parseReplyData(m_request, elapsedMs, body, reply);
    qint64 maxAge = reply.maxAgeSeconds;
    // Beyond this the expiry overflows, or is a date the stored record cannot hold.
    if (maxAge > LongestMaxAgeSeconds || maxAge < -LongestMaxAgeSeconds) {
        AMBREL_LOG(Warning, "max_age_sec out of range; cut to a year")
            .addPair("code", m_request.code)
            .addPair("max_age_sec", QString::number(maxAge));
        // 40000000 becomes 31536000. Negative ages within the range stay as they are and give an
        // expiry already in the past.
        maxAge = qBound(-LongestMaxAgeSeconds, maxAge, LongestMaxAgeSeconds);
    }
    AMBREL_LOG(
        Info,
        QStringLiteral("%3 parser reply %1  expired %2").arg(ok ? 1 : 0).arg(maxAge).arg(m_request.code));
    // An unusable reply is not cached: it would answer later requests with an
    // empty success for as long as the default age.
    const bool saving = ok && m_config;
    // A reply that is saved writes the file once, with its response.
    recordReply(reply, elapsedMs, !saving);
    if (saving)
        m_config->_saveCache(m_request.code, qlx::currentDateTime().addSecs(maxAge), reply.configs,
                             reply.dcList, reply.listenWords, sendUser);
    // Recorded before the answer: a host may end on the answer's turn, and the
    // codes the reply outdates must not answer from the cache in its next run.
    if (m_config && !reply.taints.isEmpty())
        m_config->onGotTaints(reply.taints);

    // The answer may end the client, and with it this handler: from here on
    // only locals are used.
    const QPointer<KNorvaneConfig> config = m_config;
    const KNorvaneFiledRequestPtr filed = m_filed;
    filed->finish(sendUser, ok ? NorVaneStatus::Success : NorVaneStatus::DataInvalidate, reply.configs,
                  elapsedMs);
    // The local QPointer has turned null if finish destroyed the client.
    if (config)
        config->collector()->addRequest(elapsedMs);
}

// The result depends on the data array alone: whatever "code" says, a body with the array counts
// as usable, and an empty array gives true with empty lists. A body that does not parse yields an
// empty root, so respCode is 0 and msg empty; a 0 alone does not prove that a code was received.
bool KNorvaneReplyHanlder::parseReplyData(const NorVaneRequestInfo& request, qint64 elapsedMs,
                                          const QByteArray& body, KNorvaneParsedReply& reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject root = document.object();
    reply.respCode = jsonInt64(root.value(QLatin1String("code")));
    reply.msg = root.value(QLatin1String("msg")).toString();
    AMBREL_LOG(Info, QStringLiteral("%3:  code %1  mesg %2  elapse: %4")
                         .arg(reply.respCode)
                         .arg(reply.msg, request.code)
                         .arg(elapsedMs));

    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isArray()) {
        AMBREL_LOG(Warning, "reply without a data array")
            .addPair("code", request.code)
            .addPair("reason", parseError.error != QJsonParseError::NoError ? parseError.errorString()
                               : !document.isObject() ? QStringLiteral("not a JSON object")
                                                      : QStringLiteral("no \"data\" array"));
        return false;
    }
    reply.hasData = true;

    for (const QJsonValue& value : data.toArray()) {
        const QJsonObject item = value.toObject();
        // The last item with the key wins: 600 followed by 60 gives 60. A null or unreadable value
        // counts as 0, not as the default.
        if (item.contains(QLatin1String("max_age_sec")))
            reply.maxAgeSeconds = jsonInt64(item.value(QLatin1String("max_age_sec")));
        const QJsonValue listen = item.value(QLatin1String("listen_change"));
        if (listen.isArray()) {
            for (const QJsonValue& word : listen.toArray())
                reply.listenWords.append(jsonText(word));
        }
        for (const QJsonValue& taintValue : item.value(QLatin1String("taints")).toArray()) {
            if (!taintValue.isObject())
                continue;
            const QJsonObject taint = taintValue.toObject();
            const QString channel = jsonText(taint.value(QLatin1String("channel_code")));
            reply.taints.append(TaintItem{channel.compare(request.code, Qt::CaseInsensitive) == 0, channel,
                                          jsonInt64(taint.value(QLatin1String("version")))});
        }
        const QString channelCode = jsonText(item.value(QLatin1String("channel_code")));
        const QString mkKey = jsonText(item.value(QLatin1String("mk_key")));
        // Filled before the material test, so an item without material still counts for the
        // request-result events. A later item of the same channel replaces the earlier key.
        reply.mkByChannel.insert(channelCode, mkKey);

        const QJsonArray material =
            item.value(QLatin1String("config")).toObject().value(QLatin1String("material")).toArray();
        // Skipping here leaves the item out of both configs and dcList, so equal indexes in the
        // two lists describe the same item.
        if (material.isEmpty())
            continue;
        const QJsonObject first = material.at(0).toObject();
        QJsonObject element = first.value(QLatin1String("element")).toObject();
        // The item's values replace fields of the same name in the element and keep their JSON
        // type. A field the item lacks is removed from the element, as Qt does on inserting an
        // undefined value.
        element.insert(QLatin1String("channel_code"), item.value(QLatin1String("channel_code")));
        element.insert(QLatin1String("mk_key"), item.value(QLatin1String("mk_key")));
        element.insert(QLatin1String("rawDataItem"), item);
        // Made text because QJsonValue::toString gives an empty string for a number; an absent id
        // ends as an empty text.
        element.insert(QLatin1String("rec_id"), jsonText(element.value(QLatin1String("rec_id"))));
        element.insert(QLatin1String("rec_sign"), jsonText(element.value(QLatin1String("rec_sign"))));
        reply.configs.append(element);

        reply.dcList.append(
            QVariantMap{{QStringLiteral("channel_code"), channelCode},
                        {QStringLiteral("activity_id"), decimal(item.value(QLatin1String("id")))},
                        {QStringLiteral("activity_name"), jsonText(item.value(QLatin1String("name")))},
                        {QStringLiteral("system_id"), jsonText(item.value(QLatin1String("system_id")))},
                        {QStringLiteral("ab_group"), jsonText(item.value(QLatin1String("ab_group")))},
                        {QStringLiteral("material_id"), decimal(first.value(QLatin1String("id")))},
                        {QStringLiteral("package_id"), decimal(item.value(QLatin1String("package_id")))},
                        {QStringLiteral("mk_key"), mkKey}});
    }
    return true;
}

// Runs for unusable replies too; mkByChannel is then empty, so only the response text is recorded.
void KNorvaneReplyHanlder::recordReply(const KNorvaneParsedReply& reply, qint64 elapsedMs, bool flush) const
{
    const QString response = responseText(reply.respCode, reply.msg);
    if (!m_config) {
        // The client has gone: a settings object of its own.
        qlx::KPluginsSettings settings(qlx::KPluginsSettings::UserScope);
        settings.beginGroup(KNorvaneConfig::settingsGroup(m_request.code));
        settings.setValue(QLatin1String(kResponseKey), response);
        settings.endGroup();
        return;
    }
    m_config->recordReplyValue(m_request.code, QLatin1String(kResponseKey), response, flush);
    int events = 0;
    // The map runs in order of channel code, so with 30 channels the first 21 codes get an event
    // and the last 9 get none.
    for (auto it = reply.mkByChannel.cbegin(); it != reply.mkByChannel.cend() && events < MaxResultEvents;
         ++it, ++events)
        m_config->collector()->postRequestResult(m_request.code, elapsedMs, QString::number(reply.respCode),
                                                 it.value());
}

void KNorvaneReplyHanlder::errorProcess(const QString& sendUser, qint64 elapsedMs, int error, int http,
                                        int delaySeconds)
{
    AMBREL_LOG(Info,
               QStringLiteral("trycount %1 error %2 http %3 ").arg(m_request.tryCount).arg(error).arg(http));
    if (m_config)
        m_config->collector()->postRequestError(m_request, error, elapsedMs, QString::number(http));

    // With tryCount starting at 0, failures at 0, 1 and 2 each lead to another attempt and the
    // failure at 3 finishes the request: four attempts in all.
    if (m_request.tryCount < MaxRetries && m_request.needRetry) {
        if (!m_config)
            return;
        NorVaneRequestInfo next = m_request;
        next.tryCount += 1;
        // A delay of 5 gives 5000 ms and a delay of 0 retries at once; only kNoRetryAfter selects
        // the default.
        const int delayMs = delaySeconds != kNoRetryAfter ? delaySeconds * 1000 : retryDelayMs();
        AMBREL_LOG(Info, QStringLiteral("retry after %1 ms").arg(delayMs)).addPair("code", m_request.code);
        // Qt drops the timer call when its context object is destroyed, so the raw pointer is
        // valid when the lambda runs. The lambda does not capture this handler, which may be gone
        // by then, and passes m_filed on so that the last attempt finishes the same request.
        KNorvaneConfig* config = m_config.data();
        // The retry goes through the cache and merge steps again; it dies with the client.
        QTimer::singleShot(delayMs, config,
                           [config, next, filed = m_filed] { config->_innerGetConfig(next, filed); });
        return;
    }
    m_filed->finish(sendUser, NorVaneStatus::NetworkError, {}, elapsedMs);
}
