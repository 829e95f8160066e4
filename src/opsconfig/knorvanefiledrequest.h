#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "core/answeronce.h"
#include "opsconfig/knorvanerequestpendinghandler.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// One request of the older client from its acceptance to its answer, across
// all its attempts. Its finish is the only way the caller and the requests
// merged into it are answered: an AnswerOnce, so a second finish is refused
// (and logged) and answers nobody.
class KNorvaneFiledRequest
{
public:
    using Ticket = KNorvaneRequestPendingHandler::Ticket;

    static std::shared_ptr<KNorvaneFiledRequest> create(const NorVaneRequestInfo& request,
                                                        KNorvaneRequestPendingHandler* pending);

    const NorVaneRequestInfo& request() const { return m_request; }
    // The ticket of its entry in the merging table; NoTicket while it is not filed.
    Ticket ticket() const { return m_ticket; }
    void setTicket(Ticket ticket) { m_ticket = ticket; }
    bool isFinished() const { return !m_answer.isOpen(); }

    // Answers the requests merged into it (for `sendUser`: others get 253), then
    // the caller when its receiver lives. False when it had finished already.
    // The caller's callback may end the client: nothing of it is used after.
    bool finish(const QString& sendUser, NorVaneStatus status, const QList<QJsonObject>& objects,
                qint64 elapsedMs);

private:
    KNorvaneFiledRequest(const NorVaneRequestInfo& request, KNorvaneRequestPendingHandler* pending);

    NorVaneRequestInfo m_request;
    Ticket m_ticket = KNorvaneRequestPendingHandler::NoTicket;
    AnswerOnce<const QString&, NorVaneStatus, const QList<QJsonObject>&, qint64, Ticket> m_answer;
};

using KNorvaneFiledRequestPtr = std::shared_ptr<KNorvaneFiledRequest>;
