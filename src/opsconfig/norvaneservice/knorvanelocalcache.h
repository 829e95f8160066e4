#pragma once

#include "opsconfig/norvaneservice/datachangecenter.h"
#include "opsconfig/norvaneservice/opdata.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace norvaneservice {

// The service's memory cache: items by channel code, answered only for the
// user and language they were fetched for, while clean and not expired.
// Taints remove items; sku and privilege changes mark their listeners dirty.
class KNorvaneLocalCache : public QObject, public DataChangeCenter::Listener
{
    Q_OBJECT

public:
    explicit KNorvaneLocalCache(QObject* parent = nullptr);
    // Leaves the change centre it was added to.
    ~KNorvaneLocalCache() override;

    // Adds the cache to `center`'s listeners, until one of them ends.
    void listenTo(DataChangeCenter* center);

    std::optional<OpData> get(const QString& key);
    // The valid items of `keys`, in their order (one reading of user, language and clock).
    QList<OpData> getAll(const QStringList& keys);
    void update(const QList<OpData>& items);
    void onDataChanged(int changeType, const QVariant& payload) override;

    // Whatever is filed under `key`, valid or not.
    std::optional<OpData> stored(const QString& key) const;

private:
    bool isValid(const OpData& item, const QString& userId, const QString& lang, qint64 nowMs) const;

    mutable QMutex m_mutex;
    QMap<QString, OpData> m_items;
    QPointer<DataChangeCenter> m_center;
};

} // namespace norvaneservice
