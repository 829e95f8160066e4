#include "opsconfig/knorvanereplysolvix.h"

#include "core/accounthelpers.h"
#include "opsconfig/knorvanereplyhanlder.h"

#include "solvix/inetworkreply.h"

#include <algorithm>

namespace {

const char kRetryAfterHeader[] = "Retry-After";

// An attempt that ended without any reply object is a transport failure.
constexpr int kNoReplyError = NetworkTransportError;

} // namespace

KNorVaneReplySolvix::KNorVaneReplySolvix(QObject* parent)
    : QObject(parent)
    , m_sendUser(currentUserId())
{
    m_sent.start();
}

KNorVaneReplySolvix::~KNorVaneReplySolvix() = default;

void KNorVaneReplySolvix::setReplyHandler(std::shared_ptr<KNorvaneReplyHanlder> handler)
{
    m_handler = std::move(handler);
}

int KNorVaneReplySolvix::retryAfterSeconds(const QVariantMap& headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(QLatin1String(kRetryAfterHeader), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qlonglong seconds = it.value().toString().trimmed().toLongLong(&ok);
        if (!ok || seconds < 0)
            return -1;
        return static_cast<int>(std::min<qlonglong>(seconds, MaxRetryAfterSeconds));
    }
    return -1;
}

void KNorVaneReplySolvix::onReply(INetworkReply* reply)
{
    deleteLater(); // the handler goes with this object
    if (!m_handler)
        return;
    const qint64 elapsed = m_sent.elapsed();
    if (!reply) {
        // Still an end of the request: it is retried or answered, never left waiting.
        m_handler->errorProcess(m_sendUser, elapsed, kNoReplyError, 0, -1);
        return;
    }
    const int http = reply->httpStatus();
    const int error = reply->error();
    if (error == NetworkNoError) {
        m_handler->dataProcess(reply->body(), m_sendUser, elapsed);
        return;
    }
    const int delay = http == TooManyRequests ? retryAfterSeconds(reply->headers()) : -1;
    m_handler->errorProcess(m_sendUser, elapsed, error, http, delay);
}
