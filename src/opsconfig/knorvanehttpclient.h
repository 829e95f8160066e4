#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "core/networkplugin.h"
#include "opsconfig/knorvanefiledrequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class KNorvaneConfig;

// Sends the older client's requests through its own manager of the network
// plug-in "solvix".
class KNorvaneHttpClient : public QObject
{
    Q_OBJECT

public:
    // Loads the plug-in and makes the manager; without plug-in every request fails.
    explicit KNorvaneHttpClient(KNorvaneConfig* config);
    ~KNorvaneHttpClient() override;

    bool hasNetworkManager() const;

    // Sends `request`, one attempt of `filed`. A request that cannot be sent
    // finishes at once as a network failure, without retry.
    void post(const QUrl& url, const QByteArray& body, const NorVaneRequestInfo& request,
              const KNorvaneFiledRequestPtr& filed);

private:
    static void failAtOnce(const NorVaneRequestInfo& request, const KNorvaneFiledRequestPtr& filed,
                           const char* reason);

    NetworkManagerPtr m_manager;
    QPointer<KNorvaneConfig> m_config;
};
