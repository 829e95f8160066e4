/*
 * Keeps one variant per key behind a mutex, for the whole process. A key that was not set, or was
 * reset, has no entry, so defaults live with the readers and not here.
 */
#pragma once

#include <QHash>
#include <QMutex>
#include <QVariant>

namespace platform {
namespace testing {

// Process-wide, thread-safe store of the values that stand-ins read and tests set.
class PlatformStore
{
public:
    enum Key
    {
        HomeFolder,
        Language,
        VldTurnedOn,
        PluginFolder,
        ApplicationAvailable,
        ExecutablePath,
        AccountSdkAvailable,
        AccountServiceAvailable,
        AccountSignerAvailable,
        AccountCookiesAvailable,
        AccountSignSucceeds,
        AccountCookies,
        DomainMgrAvailable,
        DarkSkin,
        LaunchExePath,
        ProcessStartEnabled,
        SkinIconRegistryAvailable,
        TranslatorsAvailable,
        PluginManagerAvailable,
    };

    static PlatformStore& instance();

    // The fallback is used only when the key has no entry; a stored invalid QVariant is returned
    // as it is.
    QVariant value(Key key, const QVariant& fallback = QVariant()) const;
    void set(Key key, const QVariant& value);
    void reset(Key key);

private:
    PlatformStore() = default;

    // Mutable so that the const value() can lock it.
    mutable QMutex m_mutex;
    QHash<int, QVariant> m_values;
};

} // namespace testing
} // namespace platform
