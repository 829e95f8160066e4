#include "opsconfig/norvaneservice/knorvanelocalcache.h"

#include "core/accounthelpers.h"
#include "opsconfig/norvaneservice/expirepayload.h"

#include "qlx/i18n.h"
#include "qlx/qlxclock.h"
#include "rimdol/privilegechangeinfo.h"

#include <QMutexLocker>

namespace norvaneservice {

KNorvaneLocalCache::KNorvaneLocalCache(QObject* parent)
    : QObject(parent)
{}

KNorvaneLocalCache::~KNorvaneLocalCache()
{
    if (m_center)
        m_center->removeListener(this);
}

void KNorvaneLocalCache::listenTo(DataChangeCenter* center)
{
    if (m_center)
        m_center->removeListener(this);
    m_center = center;
    if (center)
        center->addListener(this);
}

std::optional<OpData> KNorvaneLocalCache::get(const QString& key)
{
    // Read before the lock: the account and language services are not ours to hold it over.
    const QString userId = currentUserId();
    const QString lang = qlx::i18n::language(2, true);
    const QDateTime now = qlx::currentDateTime();

    QMutexLocker locker(&m_mutex);
    const auto found = m_items.constFind(key);
    if (found == m_items.constEnd())
        return std::nullopt;
    const OpData& item = found.value();
    if (item.data.userId != userId || item.data.lang != lang || item.dirty)
        return std::nullopt;
    if (!item.data.expireAt.isValid() || item.data.expireAt < now)
        return std::nullopt;
    return item;
}

void KNorvaneLocalCache::update(const QList<OpData>& items)
{
    QMutexLocker locker(&m_mutex);
    for (const OpData& item : items)
        m_items.insert(item.key, item);
}

void KNorvaneLocalCache::onDataChanged(int changeType, const QVariant& payload)
{
    QMutexLocker locker(&m_mutex);
    switch (changeType) {
    case DataChangeCenter::Taints: {
        const auto taints = payload.value<QList<ExpirePayload>>();
        for (const ExpirePayload& taint : taints)
            m_items.remove(taint.channel);
        break;
    }
    case DataChangeCenter::SkuChange:
    case DataChangeCenter::PrivilegeChange: {
        // Only whether anything changed counts; the list's contents are not read.
        if (payload.value<QList<rimdol::PrivilegeChangeInfo>>().isEmpty())
            break;
        for (OpData& item : m_items) {
            if (item.changeTypes.contains(changeType))
                item.dirty = true;
        }
        break;
    }
    default:
        break;
    }
}

std::optional<OpData> KNorvaneLocalCache::stored(const QString& key) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_items.constFind(key);
    if (found == m_items.constEnd())
        return std::nullopt;
    return found.value();
}

} // namespace norvaneservice
