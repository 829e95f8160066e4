#pragma once

#include "core/logline.h"
#include "workflow/executors/kuniversalfactoryitem.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QObject;
class IAsyncExecutor;
class IWorkflowNodeTask;

// The spelling of a product interface in the factory's log lines and ids
// ("class IAsyncExecutor"), written out because no compiler on this
// platform spells type names that way.
template <typename T> struct KUniversalFactoryProduct;

template <> struct KUniversalFactoryProduct<IAsyncExecutor>
{
    static constexpr const char* name = "class IAsyncExecutor";
};

template <> struct KUniversalFactoryProduct<IWorkflowNodeTask>
{
    static constexpr const char* name = "class IWorkflowNodeTask";
};

// Process-wide registry of the items that make the products of interface T,
// by string id. An item registered by pointer stays its owner's; one adopted
// is kept until the module's end (the registry's own destruction at exit or
// unload), when it is freed. GUI thread only.
template <typename T> class KUniversalFactory
{
public:
    // A null item is ignored; a repeated id keeps the item registered first.
    static void registerFactoryItem(KUniversalFactoryItem<T>* item);
    // Registers `item` and keeps it until the module's end; a refused one goes at once.
    static void adoptFactoryItem(std::unique_ptr<KUniversalFactoryItem<T>> item);
    // A new product of the item registered under `id`, or null (with a warning).
    static T* createInstance(const QString& id, QObject* parent);
    // Called by an item's destructor; removes the entry only when it is this item's.
    static void unregisterFactoryItem(KUniversalFactoryItem<T>* item);

private:
    struct Registry
    {
        ~Registry()
        {
            // The adopted items unregister themselves as they go: from a registry that is closing.
            s_closed = true;
            items.clear();
            adopted.clear();
        }

        QHash<QString, KUniversalFactoryItem<T>*> items;
        std::vector<std::unique_ptr<KUniversalFactoryItem<T>>> adopted;
    };

    static Registry& registry();
    static inline bool s_closed = false;
    static QByteArray functionName(const char* function);
};

template <typename T> typename KUniversalFactory<T>::Registry& KUniversalFactory<T>::registry()
{
    static Registry items;
    return items;
}

template <typename T> QByteArray KUniversalFactory<T>::functionName(const char* function)
{
    return QByteArray("KUniversalFactory<") + KUniversalFactoryProduct<T>::name + ">::" + function;
}

template <typename T> void KUniversalFactory<T>::registerFactoryItem(KUniversalFactoryItem<T>* item)
{
    if (!item)
        return;
    QHash<QString, KUniversalFactoryItem<T>*>& items = registry().items;
    if (items.contains(item->id())) {
        LogLine(KxLoggerLite::Warning(), FENDRAL_TAG, functionName("registerFactoryItem").constData(),
                QStringLiteral("Repeated fatory item, id=[%1]").arg(item->id()));
        return;
    }
    items.insert(item->id(), item);
}

template <typename T>
void KUniversalFactory<T>::adoptFactoryItem(std::unique_ptr<KUniversalFactoryItem<T>> item)
{
    if (!item)
        return;
    registerFactoryItem(item.get());
    if (registry().items.value(item->id()) == item.get())
        registry().adopted.push_back(std::move(item));
}

template <typename T> T* KUniversalFactory<T>::createInstance(const QString& id, QObject* parent)
{
    KUniversalFactoryItem<T>* item = registry().items.value(id);
    if (!item) {
        LogLine(KxLoggerLite::Warning(), FENDRAL_TAG, functionName("createInstance").constData(),
                QStringLiteral("can not find factory item using %1").arg(id));
        return nullptr;
    }
    return item->create(parent);
}

template <typename T> void KUniversalFactory<T>::unregisterFactoryItem(KUniversalFactoryItem<T>* item)
{
    if (!item || s_closed)
        return;
    QHash<QString, KUniversalFactoryItem<T>*>& items = registry().items;
    const auto it = items.constFind(item->id());
    if (it != items.cend() && it.value() == item)
        items.erase(it);
}

// One registry per process: both factories are instantiated in the module
// only. The mark must sit here: the hidden product types would hide them.
extern template class KUniversalFactory<IAsyncExecutor>;
extern template class KUniversalFactory<IWorkflowNodeTask>;
