#pragma once

#include "core/ambreltestexport.h"

#include <QList>
#include <QObject>
#include <QVariant>

// Spreads changes to the newer service's caches (the memory cache and the
// database of each configuration).
class AMBREL_TEST_EXPORT DataChangeCenter : public QObject
{
    Q_OBJECT

public:
    // What a change is about. The payload of Taints is a
    // QList<norvaneservice::ExpirePayload>, that of SkuChange and
    // PrivilegeChange the account service's QList<rimdol::PrivilegeChangeInfo>.
    // UserChange is only derived from an item's listen words; none is raised.
    enum ChangeType
    {
        Taints = 0,
        SkuChange = 1,
        PrivilegeChange = 2,
        UserChange = 3,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onDataChanged(int changeType, const QVariant& payload) = 0;
    };

    explicit DataChangeCenter(QObject* parent = nullptr);
    ~DataChangeCenter() override;

    // A listener is in the list at most once; the list keeps the order of adding.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    QList<Listener*> listeners() const { return m_listeners; }

private:
    QList<Listener*> m_listeners;
};
