#include "opsconfig/knorvanefiledrequest.h"

#include "opsconfig/knorvaneconfig.h"

#include <QPointer>

namespace {

// Answers with copies only: the caller's callback may end whoever holds the request.
void answerAll(const NorVaneRequestInfo& request, const QPointer<KNorvaneRequestPendingHandler>& pending,
               const QString& sendUser, NorVaneStatus status, const QList<QJsonObject>& objects,
               qint64 elapsedMs, KNorvaneRequestPendingHandler::Ticket ticket)
{
    // The waiters first: a nested event loop in the callback must neither hold
    // them nor let a new identical request wait on this one.
    if (pending)
        pending->dispatch(sendUser, request, status, objects, elapsedMs, ticket);
    KNorvaneConfig::answer(request, status, objects);
}

} // namespace

KNorvaneFiledRequest::KNorvaneFiledRequest(const NorVaneRequestInfo& request,
                                           KNorvaneRequestPendingHandler* pending)
    : m_request(request)
    , m_answer("KNorvaneFiledRequest::finish",
               [request, pending = QPointer<KNorvaneRequestPendingHandler>(pending)](
                   const QString& sendUser, NorVaneStatus status, const QList<QJsonObject>& objects,
                   qint64 elapsedMs, Ticket ticket) {
                   answerAll(request, pending, sendUser, status, objects, elapsedMs, ticket);
               })
{}

std::shared_ptr<KNorvaneFiledRequest> KNorvaneFiledRequest::create(const NorVaneRequestInfo& request,
                                                                   KNorvaneRequestPendingHandler* pending)
{
    return std::shared_ptr<KNorvaneFiledRequest>(new KNorvaneFiledRequest(request, pending));
}

bool KNorvaneFiledRequest::finish(const QString& sendUser, NorVaneStatus status,
                                  const QList<QJsonObject>& objects, qint64 elapsedMs)
{
    return m_answer.finish(sendUser, status, objects, elapsedMs, m_ticket);
}
