#pragma once

#include <QString>

class QObject;

// One entry of a KUniversalFactory<T>: knows its id and makes one concrete
// product of the interface T.
template <typename T> class KUniversalFactoryItem
{
public:
    explicit KUniversalFactoryItem(const QString& id)
        : m_id(id)
    {}
    virtual ~KUniversalFactoryItem() = default;

    KUniversalFactoryItem(const KUniversalFactoryItem&) = delete;
    KUniversalFactoryItem& operator=(const KUniversalFactoryItem&) = delete;

    // A new product with `parent` as its Qt parent, or null.
    virtual T* create(QObject* parent) = 0;

    QString id() const { return m_id; }

private:
    QString m_id;
};
