#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "opsconfig/knorvanefiledrequest.h"
#include "opsconfig/knorvanerequestpendinghandler.h"
#include "opsconfig/norvanecacherecord.h"
#include "opsconfig/taintitem.h"
#include "rimdol/privilegechangeinfo.h"
#include "vmolite/logging/probabiltylevel.h"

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
namespace qlx {
class KPluginsSettings;
}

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

    // The first attempt of a request.
    bool _innerGetConfig(const NorVaneRequestInfo& request);
    // One attempt of `filed`: cache, merge, build and send. Every way out but a
    // merge into another request ends in the filed request's finish, now or
    // when the reply comes; a merged one is answered with the request it waits on.
    bool _innerGetConfig(const NorVaneRequestInfo& request, const KNorvaneFiledRequestPtr& filed);

    // True when the answer comes from the cache (queued to the callback): an
    // answer kept in memory or, on the first lookup of `code` in this process,
    // in the suite's plug-in settings; not expired, not dirty, and fetched for
    // `user` (in any letter case).
    bool _tryCache(const QString& code, const QString& user, const QPointer<QObject>& receiver,
                   const NorVaneCallback& callback);
    // Keeps a parsed reply for `code` until `expiry`, in memory and in the settings.
    void _saveCache(const QString& code, const QDateTime& expiry, const QList<QJsonObject>& configs,
                    const QList<QVariantMap>& dcList, const QStringList& listenWords, const QString& user);
    // A reply's diagnostic `value` under the key `key` of `code`'s group, through the client's
    // settings: written to the file now with `flush`, else by the save that follows.
    void recordReplyValue(const QString& code, const QString& key, const QString& value, bool flush);
    // Change notices found in a reply: newer versions of channels mark their answers dirty.
    Q_INVOKABLE void onGotTaints(const QList<TaintItem>& taints);

    // The client's record codec (KNorvaneRecordCodec), for callers that hold the client.
    bool readRecord(const qlx::KPluginsSettings& settings, NorvaneCacheRecord& record) const;
    bool writeRecord(const NorvaneCacheRecord& record, qlx::KPluginsSettings& settings) const;
    QByteArray encryptData(const QString& text) const;
    QByteArray decryptData(const QByteArray& base64) const;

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
    // group separators escaped so every code, the empty one too, stays one
    // group below "norvane"; plain codes keep their name.
    static QString settingsGroup(const QString& code);

public Q_SLOTS:
    // Sign-in, sign-out or changed user information: every kept answer is dirty.
    void onUserInfoChanged();
    // Answers that listen to "sku" are dirty when privileges came or changed.
    void onPrivilegeChangedWithDetail(const QList<rimdol::PrivilegeChangeInfo>& before,
                                      const QList<rimdol::PrivilegeChangeInfo>& after);

private:
    enum class CacheLookup
    {
        Answered,    // queued to the callback
        NotInMemory, // the answer map has no record of the code: the settings may
        Unusable,    // expired, dirty, another user's, or not looked up
    };

    bool _readStored(const QString& code, NorvaneCacheRecord& record) const;
    // The answer map alone.
    CacheLookup _answerFromMemory(const QString& code, const QString& user, const QPointer<QObject>& receiver,
                                  const NorVaneCallback& callback);
    // The record stored in the settings, taken into both maps and answered when usable.
    bool _answerFromSettings(const QString& code, const QString& user, const QPointer<QObject>& receiver,
                             const NorVaneCallback& callback);
    void _innectCollect(const QString& code, const QString& buttonName, const QString& eventName,
                        const QMap<QString, QString>& params, int level, const QString& altKey);

    class Private;
    std::unique_ptr<Private> d;
};
