#include "opsconfig/knorvanerequestpendinghandler.h"

#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/knorvaneinfocollector.h"

#include <QDateTime>

KNorvaneRequestPendingHandler::KNorvaneRequestPendingHandler(KNorvaneInfoCollector* collector,
                                                             QObject* parent)
    : QObject(parent)
    , m_collector(collector)
{}

KNorvaneRequestPendingHandler::~KNorvaneRequestPendingHandler() = default;

bool KNorvaneRequestPendingHandler::matches(const Entry& filed, const QString& user,
                                            const NorVaneRequestInfo& request)
{
    // source, noCache, receiver and callback do not change what the service answers.
    const NorVaneRequestInfo& other = filed.request;
    return filed.user == user && other.code == request.code && other.needRetry == request.needRetry &&
           other.timeout == request.timeout && other.tryCount == request.tryCount &&
           other.filter == request.filter && other.extra == request.extra;
}

bool KNorvaneRequestPendingHandler::tryMerge(const QString& user, const NorVaneRequestInfo& request,
                                             Ticket* ticket)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        QMutexLocker lock(&m_mutex);
        auto found = m_inFlight.find(request.code);
        if (found == m_inFlight.end()) {
            InFlight filed;
            filed.ticket = ++m_lastTicket;
            filed.entry = Entry{user, now, request};
            m_inFlight.insert(request.code, filed);
            *ticket = filed.ticket;
            return false;
        }
        if (*ticket != NoTicket && found->ticket == *ticket)
            return false; // a retry of the filed request itself
        if (!matches(found->entry, user, request)) {
            *ticket = NoTicket;
            return false;
        }
        found->waiting.append(Entry{user, now, request});
    }
    if (m_collector)
        m_collector->postPendingHit(request.code);
    return true;
}

void KNorvaneRequestPendingHandler::dispatch(const QString& sendUser, const NorVaneRequestInfo& request,
                                             NorVaneStatus status, const QList<QJsonObject>& objects,
                                             qint64 elapsedMs, Ticket ticket)
{
    if (ticket == NoTicket)
        return;
    QList<Entry> waiting;
    {
        // Taken and removed in one step: a callback may run a nested event loop
        // in which new requests for the code are filed and merged; they belong to
        // the next request in flight, not to this one.
        QMutexLocker lock(&m_mutex);
        auto found = m_inFlight.find(request.code);
        if (found == m_inFlight.end() || found->ticket != ticket)
            return;
        waiting = found->waiting;
        m_inFlight.erase(found);
    }
    for (const Entry& entry : waiting) {
        const NorVaneStatus given = entry.user == sendUser ? status : NorVaneStatus::DataInvalidate;
        const QList<QJsonObject> answered = entry.user == sendUser ? objects : QList<QJsonObject>();
        // The callback may end the client and this handler with it: the call
        // uses only what it captured.
        QMetaObject::invokeMethod(
            this,
            [collector = m_collector, entry, given, answered, status, elapsedMs] {
                KNorvaneConfig::answer(entry.request, given, answered);
                if (collector)
                    collector->postPendingResult(entry.request.code,
                                                 QDateTime::currentMSecsSinceEpoch() - entry.startMs,
                                                 elapsedMs, status);
            },
            Qt::QueuedConnection);
    }
}
