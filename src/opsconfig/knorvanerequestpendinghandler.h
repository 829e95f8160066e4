#pragma once

#include "ambrel/norvanerequestinfo.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

class KNorvaneInfoCollector;

// Merges identical requests: while one request for a code is in flight, an
// identical one waits for its answer instead of being sent.
//
// A request that is filed as in flight gets a ticket; its retries carry the
// same ticket. Only the end of the filed request (its ticket) answers the
// requests waiting on it, so a request that was sent on its own (it differed
// in filter, extra, timeout...) never answers somebody else's waiters.
class KNorvaneRequestPendingHandler : public QObject
{
    Q_OBJECT

public:
    using Ticket = quint64; // 0: not filed
    static constexpr Ticket NoTicket = 0;

    explicit KNorvaneRequestPendingHandler(KNorvaneInfoCollector* collector, QObject* parent = nullptr);
    ~KNorvaneRequestPendingHandler() override;

    // True when the request now waits for the one in flight (nothing to send).
    // False when the caller sends it; `ticket` then says whether it was filed:
    // a new ticket for the first request of a code, the same one for a retry of
    // the filed request, NoTicket for a request that did not match.
    bool tryMerge(const QString& user, const NorVaneRequestInfo& request, Ticket* ticket);

    // The filed request of `ticket` ended: its entry goes at once and every
    // request that waited on it is answered on a later turn of the event loop
    // (with 253 when it waited for another user). Does nothing for NoTicket or a
    // ticket that is no longer in flight. Only the filed request's finish
    // (KNorvaneFiledRequest) calls it, before answering its own caller, so that a
    // nested event loop in that callback neither holds the waiters nor makes a
    // new identical request wait for this one.
    void dispatch(const QString& sendUser, const NorVaneRequestInfo& request, NorVaneStatus status,
                  const QList<QJsonObject>& objects, qint64 elapsedMs, Ticket ticket);

private:
    struct Entry
    {
        QString user;
        qint64 startMs = 0;
        NorVaneRequestInfo request;
    };
    struct InFlight
    {
        Ticket ticket = NoTicket;
        Entry entry;
        QList<Entry> waiting;
    };

    static bool matches(const Entry& filed, const QString& user, const NorVaneRequestInfo& request);

    QMutex m_mutex;
    QHash<QString, InFlight> m_inFlight; // by request code
    Ticket m_lastTicket = NoTicket;
    QPointer<KNorvaneInfoCollector> m_collector;
};
