#include "opsconfig/knorvanereplysolvix.h"

#include "core/accounthelpers.h"
#include "core/networkplugin.h"
#include "opsconfig/knorvanereplyhanlder.h"

#include "solvix/inetworkreply.h"

namespace {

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

void KNorVaneReplySolvix::onReply(INetworkReply* reply)
{
    deleteLater(); // the handler goes with this object
    if (!m_handler)
        return;
    const qint64 elapsed = m_sent.elapsed();
    if (!reply) {
        // Still an end of the request: it is retried or answered, never left waiting.
        m_handler->errorProcess(m_sendUser, elapsed, kNoReplyError, 0, kNoRetryAfter);
        return;
    }
    const int http = reply->httpStatus();
    const int error = reply->error();
    if (error == NetworkNoError) {
        m_handler->dataProcess(reply->body(), m_sendUser, elapsed);
        return;
    }
    const int delay = http == TooManyRequests ? retryAfterSeconds(reply->headers()) : kNoRetryAfter;
    m_handler->errorProcess(m_sendUser, elapsed, error, http, delay);
}
