/*
 * Passes cache-relevant changes on to registered listeners by direct calls, in the order they were
 * added. Taints are handed over by a caller and go out in any process, while account changes
 * arrive by signal and go out only after the named process lock has been taken. That lock stays in
 * a member between changes and is given back when a newer one replaces it or the centre is
 * destroyed.
 */
#include "opsconfig/norvaneservice/datachangecenter.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"
#include "opsconfig/norvaneservice/expirepayload.h"

#include "host/kcoreapplication.h"
#include "qlx/ikprocesslockinstance.h"
#include "rimdol/kaccountsdkproxy.h"
#include "rimdol/privilegechangeinfo.h"

#include <QStringList>

DataChangeCenter::DataChangeCenter(QObject* parent)
    : QObject(parent)
{
    // Without an application or an account service nothing is connected, and the centre still
    // spreads taints.
    KCoreApplication* app = KCoreApplication::instance();
    rimdol::KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr;
    if (account)
        connect(account, &rimdol::KAccountSdkProxy::privilegeInfoChangedWithDetail, this,
                &DataChangeCenter::onPrivilegeChangedWithDetail);
}

DataChangeCenter::~DataChangeCenter()
{
    releasePrivilegeLock();
}

// The list holds plain pointers and does not own them, so a listener has to be removed before it
// is destroyed. Null and repeated additions are ignored.
void DataChangeCenter::addListener(Listener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void DataChangeCenter::removeListener(Listener* listener)
{
    m_listeners.removeAll(listener);
}

void DataChangeCenter::fireForTantsData(const QList<norvaneservice::ExpirePayload>& taints)
{
    const QVariant payload = QVariant::fromValue(taints);
    // A listener may leave while it is told: walk a copy.
    const QList<Listener*> listeners = m_listeners;
    for (Listener* listener : listeners) {
        // The copy may still name a listener that an earlier one has just removed, and perhaps
        // deleted; checking the live list keeps it from being called.
        if (m_listeners.contains(listener))
            listener->onDataChanged(Taints, payload);
    }
    QStringList written;
    for (const norvaneservice::ExpirePayload& taint : taints)
        written << QStringLiteral("%1_%2").arg(taint.channel).arg(taint.version);
    NORVANE_LOG_INFO(L"got tant data tantInfoList %s", written.join(QLatin1Char(';')).toStdWString().c_str());
}

void DataChangeCenter::onPrivilegeChangedWithDetail(const QList<rimdol::PrivilegeChangeInfo>& privileges,
                                                    const QList<rimdol::PrivilegeChangeInfo>& skus)
{
    NORVANE_LOG_INFO(L"privilege changed privilege_info_size %d sku_info_size %d", int(privileges.size()),
                     int(skus.size()));
    IKProcessLockInstance* lock = _XCreateKProcessLockInstance(QLatin1String(kPrivilegeLockName));
    if (!lock || !lock->tryLock(0)) {
        // Another process of the suite applies account changes.
        if (lock) {
            lock->unlock();
            lock->release();
        }
        return;
    }
    // The new instance is locked before the previous one is given up, so this process holds a lock
    // instance throughout the exchange.
    releasePrivilegeLock();
    m_privilegeLock = lock;

    const QVariant privilegePayload = QVariant::fromValue(privileges);
    const QVariant skuPayload = QVariant::fromValue(skus);
    const QList<Listener*> listeners = m_listeners;
    // The two payloads are judged apart: with two privileges and no skus a listener gets
    // PrivilegeChange alone. With both it gets PrivilegeChange first, and membership is tested
    // again because it may leave during that call.
    for (Listener* listener : listeners) {
        if (!privileges.isEmpty() && m_listeners.contains(listener))
            listener->onDataChanged(PrivilegeChange, privilegePayload);
        if (!skus.isEmpty() && m_listeners.contains(listener))
            listener->onDataChanged(SkuChange, skuPayload);
    }
}

void DataChangeCenter::releasePrivilegeLock()
{
    if (!m_privilegeLock)
        return;
    m_privilegeLock->unlock();
    m_privilegeLock->release();
    // Clearing the pointer makes a second call do nothing and lets holdsPrivilegeLock answer
    // false.
    m_privilegeLock = nullptr;
}
