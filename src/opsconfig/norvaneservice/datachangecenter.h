#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

class IKProcessLockInstance;

namespace norvaneservice {
struct ExpirePayload;
}
namespace rimdol {
struct PrivilegeChangeInfo;
}

// Spreads changes to the newer service's caches (the memory cache and the
// database of each configuration). Account changes are applied by one process
// of the suite only: the first to take the privilege lock, which keeps it.
class DataChangeCenter : public QObject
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

    static constexpr const char* kPrivilegeLockName = "ProcessMutex_{A04A7A7A-39F3-4026-ABF2-16CD338FA92E}";

    // Listens to the account service's privilege and sku changes when the
    // application has one.
    explicit DataChangeCenter(QObject* parent = nullptr);
    ~DataChangeCenter() override;

    // A listener is in the list at most once; the list keeps the order of adding.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    QList<Listener*> listeners() const { return m_listeners; }

    // Hands the taints of an answer to every listener.
    void fireForTantsData(const QList<norvaneservice::ExpirePayload>& taints);
    // Marks the listeners of "privilege" and of "sku", in the process holding the lock.
    void onPrivilegeChangedWithDetail(const QList<rimdol::PrivilegeChangeInfo>& privileges,
                                      const QList<rimdol::PrivilegeChangeInfo>& skus);

    bool holdsPrivilegeLock() const { return m_privilegeLock != nullptr; }

private:
    void releasePrivilegeLock();

    QList<Listener*> m_listeners;
    IKProcessLockInstance* m_privilegeLock = nullptr;
};
