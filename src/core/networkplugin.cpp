/*
 * Creates network managers through a function resolved at run time from the "solvix" plug-in, and
 * turns a server's retry header into a bounded wait. Each failing step of the loading logs its own
 * warning and yields null; a finished manager goes into a NetworkManagerPtr, whose deleter calls
 * release() instead of delete.
 */
#include "core/networkplugin.h"

#include "core/logline.h"

#include "qlx/pluginmodule.h"
#include "solvix/inetworkmanager.h"
#include "vmolite/logging/kxloggerlite.h"

#include <algorithm>

namespace {

const char kPluginName[] = "solvix";
const char kRetryAfterHeader[] = "Retry-After";

} // namespace

void NetworkManagerRelease::operator()(INetworkManager* manager) const
{
    if (manager)
        manager->release();
}

NetworkManagerPtr loadNetworkManager(const QString& name)
{
    qlx::PluginModule* plugin = qlx::loadPluginModule(QLatin1String(kPluginName), QString());
    if (!plugin) {
        AMBREL_LOG(Warning, "network plug-in not found").addPair("plugin", QLatin1String(kPluginName));
        return nullptr;
    }
    auto create = reinterpret_cast<CreateNetworkManagerFn>(plugin->resolve(kCreateNetworkManagerExport));
    if (!create) {
        AMBREL_LOG(Warning, "network plug-in without createNetworkManager")
            .addPair("plugin", plugin->fileName());
        return nullptr;
    }
    INetworkManager* manager = nullptr;
    // Both signals count: a true return that leaves the pointer null is still a failure.
    if (!create(name, QString(), QString(), QString(), &manager) || !manager) {
        AMBREL_LOG(Warning, "network plug-in made no manager").addPair("name", name);
        return nullptr;
    }
    return NetworkManagerPtr(manager);
}

int retryAfterSeconds(const QVariantMap& headers)
{
    // QVariantMap compares keys case-sensitively, so a direct lookup could miss "retry-after";
    // hence the scan.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(QLatin1String(kRetryAfterHeader), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        // Parsing in 64 bits before the cut lets "5000000000" end as 3600 instead of overflowing
        // an int. "0" stays 0, and "-5" gives kNoRetryAfter.
        const qlonglong seconds = it.value().toString().trimmed().toLongLong(&ok);
        if (!ok || seconds < 0)
            return kNoRetryAfter;
        return static_cast<int>(std::min<qlonglong>(seconds, kMaxRetryAfterSeconds));
    }
    return kNoRetryAfter;
}
