#pragma once

#include "opsconfig/norvaneservice/expirepayload.h"
#include "opsconfig/norvaneservice/opdata.h"
#include "opsconfig/norvaneservice/retrycontext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class IKProcessLockInstance;

namespace norvaneservice {

class KNorvaneServiceImp;

// The service's pre-request: in one process of the suite at a time, asks the
// service for the items of the pseudo channel "preqeust", fetches their CDN
// content and stores them, so that later requests of any process are answered
// from the database. It holds the pre-request lock from its creation until it
// ends with its service.
class PreRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kLockName = "norvane_service_prerequest_94CB-AC0186C84DF3";
    static constexpr const char* kSettingsGroup = "norvaneservice";
    static constexpr const char* kMinimizedAgeKey = "prequest_minimized_age";
    static constexpr const char* kSource = "norvaneservice_prerequest";
    static constexpr int kMaxRetries = 3;

    // Null when another process holds the pre-request lock.
    static PreRequest* create(KNorvaneServiceImp* service);
    ~PreRequest() override;

    // One pass, unless the last pass's items are all still valid.
    void Do();
    bool canRequest();
    void onPrequestDataAvailable(const RetryContext& context, int status, const QString& origin,
                                 const QList<OpData>& items, const QList<ExpirePayload>& taints,
                                 int retrySeconds);
    // Keeps the earliest expiry of `items` (seconds since the epoch, 0 for none).
    void recordRequestDataMinimizedAge(const QList<OpData>& items);

    static qint64 minimizedAge();

private:
    PreRequest(KNorvaneServiceImp* service, IKProcessLockInstance* lock);
    void update(const RetryContext& context);

    IKProcessLockInstance* m_lock;
    QPointer<KNorvaneServiceImp> m_service;
};

} // namespace norvaneservice
