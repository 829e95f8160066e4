#pragma once

#include "ambrel/iknorvaneservice.h"
#include "core/answeronce.h"
#include "opsconfig/norvaneservice/expirepayload.h"
#include "opsconfig/norvaneservice/opdata.h"
#include "opsconfig/norvaneservice/retrycontext.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class DataChangeCenter;

namespace norvaneservice {

class KNorvaneLocalCache;
class PreRequest;
class TimerSchedule;
class UpdateEngine;

// The newer operations-configuration service: answers from its memory cache,
// its database or the network, retries what the server asks to be retried,
// and keeps the database fresh with an hourly pre-request in the suite's main
// applications. Every accepted GetConfigAsync is answered exactly once, on a
// later turn of the event loop.
class KNorvaneServiceImp : public QObject, public IKNorvaneService
{
    Q_OBJECT

public:
    static constexpr int kMaxRetries = 3;

    explicit KNorvaneServiceImp(QObject* parent = nullptr);
    ~KNorvaneServiceImp() override;

    QJsonObject GetConfig(const QString& code, const QJsonObject& defaultValue) override;
    bool GetConfigAsync(const QStringList& codes, const QString& source, const NorvaneServiceParams& params,
                        NorvaneServiceCallback callback) override;
    void ShowCollect(const QString& code, const QMap<QString, QString>& params) override;
    void ClickCollect(const QString& code, const QString& buttonName,
                      const QMap<QString, QString>& params) override;

    // Runs once the host's start-up has reached the service's state.
    void OnThreadTimeing();
    // Answers from memory (later) when every code is valid there.
    bool PeekMemoryData(const QStringList& codes, const NorvaneServiceCallback& callback);
    void postCollect(const QString& eventName, const QString& code, const QJsonObject& extraData,
                     const QString& buttonName, const QMap<QString, QString>& params);

    UpdateEngine* updateEngine() const;
    KNorvaneLocalCache* localCache() const;
    TimerSchedule* timerSchedule() const;
    DataChangeCenter* dataChangeCenter() const;
    // The pre-request of this service once it holds the pre-request lock.
    PreRequest* preRequest() const;
    // The scheduled task: one pre-request pass, when this process may run it.
    void runPreRequest();

private:
    // One accepted request: answered once, on a later turn, while the service lives.
    using Answer = AnswerOnce<int, const QString&, const QMap<QString, QJsonObject>&>;

    Answer answerFor(const NorvaneServiceCallback& callback);
    QList<OpData> memoryLookup(const QStringList& codes);
    // False when the engine could not send it; the answer is then not given.
    bool request(const Answer& answer, const RetryContext& context);
    void onUpdateFinished(const Answer& answer, const RetryContext& context, int status,
                          const QString& origin, const QList<OpData>& items,
                          const QList<ExpirePayload>& taints, int retrySeconds);
    static void finish(const Answer& answer, int status, const QString& origin, const QList<OpData>& items);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace norvaneservice
