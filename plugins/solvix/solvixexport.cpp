// The plug-in's one export.

#include "networkmanager.h"
#include "solvixlog.h"

#include <QCoreApplication>

#include <type_traits>

extern "C" __attribute__((visibility("default"))) bool
createNetworkManager(const QString& name, const QString& /*reserved1*/, const QString& /*reserved2*/,
                     const QString& /*reserved3*/, INetworkManager** out)
{
    if (!out)
        return false;
    *out = nullptr;
    if (!QCoreApplication::instance()) {
        SolvixLog::warning("createNetworkManager",
                           QStringLiteral("no application object, so no event loop to answer in"));
        return false;
    }
    // The manager owns itself from here on and ends in release().
    *out = new NetworkManager(name);
    return true;
}

// Keeps the export's type and the interface's typedef in step.
static_assert(std::is_same<decltype(&createNetworkManager), CreateNetworkManagerFn>::value,
              "createNetworkManager does not match CreateNetworkManagerFn");
