#pragma once

#include "workflow/executors/kuniversalfactory.h"
#include "workflow/executors/kuniversalfactoryitem.h"

// The item that makes a `Product` (derived from T, constructed with its Qt
// parent). Registration code hands items for the process to the registry
// (adoptFactoryItem), which frees them at the module's end.
template <typename T, typename Product> class KUniversalFactoryItemImpl : public KUniversalFactoryItem<T>
{
public:
    explicit KUniversalFactoryItemImpl(const QString& id)
        : KUniversalFactoryItem<T>(id)
    {}
    ~KUniversalFactoryItemImpl() override { KUniversalFactory<T>::unregisterFactoryItem(this); }

    T* create(QObject* parent) override { return new Product(parent); }
};
