#include "opsconfig/norvaneservice/prerequest.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"
#include "opsconfig/norvaneservice/createconfiguration.h"
#include "opsconfig/norvaneservice/datachangecenter.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"
#include "opsconfig/norvaneservice/prerequestconfiguration.h"
#include "opsconfig/norvaneservice/updateengine.h"

#include "qlx/ikprocesslockinstance.h"
#include "qlx/kpluginssettings.h"
#include "qlx/qlxclock.h"

#include <QTimer>

#include <limits>

namespace norvaneservice {

namespace {

constexpr int kMsPerSecond = 1000;

QString settingsKey()
{
    return QString::fromLatin1(PreRequest::kSettingsGroup) + QLatin1Char('/') +
           QString::fromLatin1(PreRequest::kMinimizedAgeKey);
}

} // namespace

PreRequest::PreRequest(KNorvaneServiceImp* service, IKProcessLockInstance* lock)
    : QObject(service)
    , m_lock(lock)
    , m_service(service)
{}

PreRequest::~PreRequest()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock->release();
    }
}

// The lock is tried once. On success its ownership passes to the new object, a child of the
// service that is deleted with it; on failure the instance is released here.
PreRequest* PreRequest::create(KNorvaneServiceImp* service)
{
    if (!service)
        return nullptr;
    IKProcessLockInstance* lock = _XCreateKProcessLockInstance(QLatin1String(kLockName));
    if (!lock || !lock->tryLock(0)) {
        if (lock) {
            lock->unlock();
            lock->release();
        }
        return nullptr;
    }
    return new PreRequest(service, lock);
}

// Only this entry asks canRequest(); retries go straight to update().
void PreRequest::Do()
{
    if (!m_service || !m_service->updateEngine() || !canRequest())
        return;
    NORVANE_LOG_INFO(L"start prequest");
    RetryContext context;
    context.codes = QStringList{QLatin1String(kPreRequestCode)};
    context.source = QLatin1String(kSource);
    update(context);
}

void PreRequest::update(const RetryContext& context)
{
    UpdateEngine* engine = m_service ? m_service->updateEngine() : nullptr;
    if (!engine)
        return;
    // The engine may call back after this object is gone or, with rows from the database, before
    // its update() has returned.
    QPointer<PreRequest> self(this);
    engine->update(CreateConfiguration(m_service, context.codes), context.request(),
                   [self, context](int status, const QString& origin, const QList<OpData>& items,
                                   const QList<ExpirePayload>& taints, int retrySeconds) {
                       if (self)
                           self->onPrequestDataAvailable(context, status, origin, items, taints,
                                                         retrySeconds);
                   });
}

qint64 PreRequest::minimizedAge()
{
    const qlx::KPluginsSettings settings(qlx::KPluginsSettings::UserScope);
    bool ok = false;
    const qint64 age = settings.value(settingsKey(), 0).toLongLong(&ok);
    // An unreadable value counts as 0, which lets canRequest() pass.
    return ok ? age : 0;
}

// Compares whole seconds: with a stored age of 1000, a clock at 999999 ms gives 999 and is
// refused, while 1000000 ms gives 1000 and passes.
bool PreRequest::canRequest()
{
    if (qlx::currentMSecsSinceEpoch() / kMsPerSecond >= minimizedAge())
        return true;
    NORVANE_LOG_INFO(L"prequest do nothing, because no prequst data is out of date");
    return false;
}

void PreRequest::onPrequestDataAvailable(const RetryContext& context, int status, const QString& origin,
                                         const QList<OpData>& items, const QList<ExpirePayload>& taints,
                                         int retrySeconds)
{
    Q_UNUSED(status)
    if (!m_service || !m_service->updateEngine())
        return;
    NORVANE_LOG_INFO(L"prequest responed try_seconds %d", retrySeconds);
    // retryCount goes from 0 to 2 in this branch, so one pass sends at most four requests. The
    // answer to the last one is processed even if it asks for another retry.
    if (retrySeconds > 0 && context.retryCount < kMaxRetries) {
        RetryContext next = context;
        ++next.retryCount;
        // The timer is bound to this object, so a pending retry ends with it.
        QTimer::singleShot(retrySeconds * kMsPerSecond, this, [this, next] {
            NORVANE_LOG_INFO(L"retry prequest current_retry_count %d", next.retryCount);
            update(next);
        });
        return;
    }
    m_service->updateEngine()->fetchCdnItems(CreateConfiguration(m_service, context.codes), origin, items);
    recordRequestDataMinimizedAge(items);
    // A taint says stored data is stale whichever request brought it: dropped,
    // its channel would answer from memory and the database until it expires.
    if (!taints.isEmpty() && m_service->dataChangeCenter())
        m_service->dataChangeCenter()->fireForTantsData(taints);
}

// Expiries of 1000 and 700 and an invalid one give 700. With no valid expiry, as after a failed
// request without items, 0 is stored and the next Do() may ask at once.
void PreRequest::recordRequestDataMinimizedAge(const QList<OpData>& items)
{
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const OpData& item : items) {
        if (item.data.expireAt.isValid())
            earliest = qMin(earliest, item.data.expireAt.toSecsSinceEpoch());
    }
    const qint64 age = earliest == std::numeric_limits<qint64>::max() ? 0 : earliest;
    NORVANE_LOG_INFO(L"prequest_minimized_age %lld", static_cast<long long>(age));
    qlx::KPluginsSettings settings(qlx::KPluginsSettings::UserScope);
    settings.setValue(settingsKey(), age);
    settings.sync();
}

} // namespace norvaneservice
