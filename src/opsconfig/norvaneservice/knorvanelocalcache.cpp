/*
 * Keeps the items in one map behind a mutex and hands out copies of those that pass isValid. The
 * check is made on reading, so an item that fails it stays in the map until update replaces it or
 * a taint removes it. Change events arrive in onDataChanged from the centre joined in listenTo.
 */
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
    // The old centre is left first, so the cache is not fed by two at once. A null `center` just
    // detaches it.
    if (m_center)
        m_center->removeListener(this);
    m_center = center;
    if (center)
        center->addListener(this);
}

std::optional<OpData> KNorvaneLocalCache::get(const QString& key)
{
    const QList<OpData> found = getAll({key});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<OpData> KNorvaneLocalCache::getAll(const QStringList& keys)
{
    // Read before the lock: the account and language services are not ours to hold it over.
    const QString userId = currentUserId();
    const QString lang = qlx::i18n::language(2, true);
    const qint64 nowMs = qlx::currentMSecsSinceEpoch();

    QList<OpData> valid;
    QMutexLocker locker(&m_mutex);
    // A key listed twice gives its item twice and a key without a valid item gives nothing, so a
    // caller can compare sizes to learn whether every key was answered.
    for (const QString& key : keys) {
        const auto found = m_items.constFind(key);
        if (found != m_items.constEnd() && isValid(found.value(), userId, lang, nowMs))
            valid << found.value();
    }
    return valid;
}

bool KNorvaneLocalCache::isValid(const OpData& item, const QString& userId, const QString& lang,
                                 qint64 nowMs) const
{
    if (item.data.userId != userId || item.data.lang != lang || item.dirty)
        return false;
    // An item with no valid expiry time never passes. The bound is inclusive: an expiry of 5000 ms
    // passes at 5000 and fails at 5001.
    return item.data.expireAt.isValid() && item.data.expireAt.toMSecsSinceEpoch() >= nowMs;
}

void KNorvaneLocalCache::update(const QList<OpData>& items)
{
    // Parsed once here, outside the lock: every hit of the item hands out this object.
    QList<OpData> kept = items;
    for (OpData& item : kept) {
        if (!item.parsedResponse)
            item.parsedResponse = item.answer();
    }
    QMutexLocker locker(&m_mutex);
    // The whole item is replaced, along with any dirty mark on the old one. Of two items with the
    // same key the later stays.
    for (const OpData& item : qAsConst(kept))
        m_items.insert(item.key, item);
}

void KNorvaneLocalCache::onDataChanged(int changeType, const QVariant& payload)
{
    QMutexLocker locker(&m_mutex);
    switch (changeType) {
    case DataChangeCenter::Taints: {
        const auto taints = payload.value<QList<ExpirePayload>>();
        // The channel alone decides; the taint's version is not compared.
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
            // Marked rather than removed, so stored() still finds the item while getAll() passes
            // over it.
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
