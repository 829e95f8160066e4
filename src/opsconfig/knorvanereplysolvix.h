#pragma once

#include "opsconfig/iknorvanereply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class INetworkReply;

// Receives the network plug-in's answer to one request and hands it to its
// handler. It remembers when the request was sent and for which user, and
// ends itself once the answer arrived.
class KNorVaneReplySolvix : public QObject, public IKNorVaneReply
{
    Q_OBJECT

public:
    // HTTP status that carries a "Retry-After" delay.
    static constexpr int TooManyRequests = 429;

    explicit KNorVaneReplySolvix(QObject* parent = nullptr);
    ~KNorVaneReplySolvix() override;

    void setReplyHandler(std::shared_ptr<KNorvaneReplyHanlder> handler) override;

    // The network plug-in's completion.
    void onReply(INetworkReply* reply);

private:
    QElapsedTimer m_sent;
    QString m_sendUser;
    std::shared_ptr<KNorvaneReplyHanlder> m_handler;
};
