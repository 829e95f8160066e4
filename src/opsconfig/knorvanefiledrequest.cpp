#include "opsconfig/knorvanefiledrequest.h"

#include "core/logline.h"
#include "opsconfig/knorvaneconfig.h"

#include "vmolite/kxloggerlite.h"

KNorvaneFiledRequest::KNorvaneFiledRequest(const NorVaneRequestInfo& request,
                                           KNorvaneRequestPendingHandler* pending)
    : m_request(request)
    , m_pending(pending)
{}

std::shared_ptr<KNorvaneFiledRequest> KNorvaneFiledRequest::create(const NorVaneRequestInfo& request,
                                                                   KNorvaneRequestPendingHandler* pending)
{
    return std::shared_ptr<KNorvaneFiledRequest>(new KNorvaneFiledRequest(request, pending));
}

bool KNorvaneFiledRequest::finish(const QString& sendUser, NorVaneStatus status,
                                  const QList<QJsonObject>& objects, qint64 elapsedMs)
{
    if (m_finished) {
        AMBREL_LOG(Warning, "request answered already; second answer dropped")
            .addPair("code", m_request.code)
            .addPair("status", QString::number(static_cast<int>(status)));
        return false;
    }
    m_finished = true;
    // Kept alive and copied: the callback may end whoever holds this request.
    const std::shared_ptr<KNorvaneFiledRequest> self = shared_from_this();
    const NorVaneRequestInfo request = m_request;
    // The waiters first: a nested event loop in the callback must neither hold
    // them nor let a new identical request wait on this one.
    if (m_pending)
        m_pending->dispatch(sendUser, request, status, objects, elapsedMs, m_ticket);
    KNorvaneConfig::answer(request, status, objects);
    return true;
}
