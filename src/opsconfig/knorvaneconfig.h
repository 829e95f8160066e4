#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "opsconfig/knorvanerequestpendinghandler.h"
#include "opsconfig/taintitem.h"
#include "vmolite/probabiltylevel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class KNorvaneHttpClient;
class KNorvaneInfoCollector;

// The older operations client: answers requests for channel configurations
// from its cache, by merging them into an identical request in flight, or
// from the Norvane service. Every accepted request is answered exactly once,
// always on a later turn of the event loop than the call that made it.
class KNorvaneConfig : public QObject
{
    Q_OBJECT

public:
    using Ticket = KNorvaneRequestPendingHandler::Ticket;

    explicit KNorvaneConfig(QObject* parent = nullptr);
    ~KNorvaneConfig() override;

    // False for the edition that has no operations content: nothing is queued
    // and no callback comes. Otherwise true and the callback comes later.
    bool getConfigAsync(const NorVaneRequestInfo& request);

    // One attempt of a request: cache, merge, build and send. `ticket` is the
    // filed request's own ticket when this is one of its retries.
    bool _innerGetConfig(const NorVaneRequestInfo& request,
                         Ticket ticket = KNorvaneRequestPendingHandler::NoTicket);

    // True when the answer comes from the cache (queued to the callback).
    bool _tryCache(const QString& code, const QString& user, const QPointer<QObject>& receiver,
                   const NorVaneCallback& callback);
    // Keeps a parsed reply for `code` until `expiry`.
    void _saveCache(const QString& code, const QDateTime& expiry, const QList<QJsonObject>& configs,
                    const QList<QVariantMap>& dcList, const QStringList& listenWords, const QString& user);
    // Change notices found in a reply.
    Q_INVOKABLE void onGotTaints(const QList<TaintItem>& taints);

    // Show and click reports of answered content, one event per report map.
    void collectShow(const QString& code, const QMap<QString, QString>& params, ProbabiltyLevel level,
                     const QString& altKey);
    void collectClick(const QString& code, const QString& buttonName, const QMap<QString, QString>& params,
                      const QString& altKey);

    KNorvaneHttpClient* httpClient() const;
    KNorvaneInfoCollector* collector() const;
    KNorvaneRequestPendingHandler* pendingHandler() const;

    // Calls the request's callback when it has one and its receiver lives.
    static void answer(const NorVaneRequestInfo& request, NorVaneStatus status,
                       const QList<QJsonObject>& objects);
    // The settings group of a request code: "norvane/<code>", with the code's
    // group separators escaped so every code stays one group below "norvane".
    static QString settingsGroup(const QString& code);

private:
    void _innectCollect(const QString& code, const QString& buttonName, const QString& eventName,
                        const QMap<QString, QString>& params, int level, const QString& altKey);

    class Private;
    std::unique_ptr<Private> d;
};
