#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class INetworkManager;

// The module's one way into the network plug-in "solvix".

struct NetworkManagerRelease
{
    void operator()(INetworkManager* manager) const;
};
// A manager of the plug-in, ended through the plug-in.
using NetworkManagerPtr = std::unique_ptr<INetworkManager, NetworkManagerRelease>;

// Loads the plug-in and makes a manager; `name` labels it in the plug-in's log lines (may be empty).
// Null, with a warning that says which, when the plug-in, its export or the manager is missing.
NetworkManagerPtr loadNetworkManager(const QString& name = QString());

// What retryAfterSeconds answers when the headers ask for no delay it can honour.
constexpr int kNoRetryAfter = -1;
// A server may not park a retry for longer than an hour; a longer ask is cut to it.
constexpr int kMaxRetryAfterSeconds = 3600;

// The seconds of a "Retry-After" header (its name in any letter case), at most
// kMaxRetryAfterSeconds; kNoRetryAfter when there is none or it is not a whole, non-negative number
// of seconds (an HTTP date included).
int retryAfterSeconds(const QVariantMap& headers);
