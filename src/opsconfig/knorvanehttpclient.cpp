#include "opsconfig/knorvanehttpclient.h"

#include "core/accounthelpers.h"
#include "core/logline.h"
#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/knorvanereplyhanlder.h"
#include "opsconfig/knorvanereplysolvix.h"

#include "qlx/pluginmodule.h"
#include "solvix/inetworkmanager.h"
#include "vmolite/kxloggerlite.h"

namespace {

const char kPluginName[] = "solvix";
constexpr int kMethodPost = 4;
const char kContentType[] = "application/json";

INetworkManager* createManager()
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
    create(QString(), QString(), QString(), QString(), &manager);
    return manager;
}

} // namespace

void KNorvaneHttpClient::ManagerRelease::operator()(INetworkManager* manager) const
{
    if (manager)
        manager->release();
}

KNorvaneHttpClient::KNorvaneHttpClient(KNorvaneConfig* config)
    : QObject(config)
    , m_manager(createManager())
    , m_config(config)
{}

KNorvaneHttpClient::~KNorvaneHttpClient() = default;

bool KNorvaneHttpClient::hasNetworkManager() const
{
    return m_manager != nullptr;
}

void KNorvaneHttpClient::post(const QUrl& url, const QByteArray& body, const NorVaneRequestInfo& request,
                              const KNorvaneFiledRequestPtr& filed)
{
    if (!m_manager) {
        failAtOnce(request, filed, "no network manager");
        return;
    }
    m_manager->prepareUrl(url);
    INetworkRequest* networkRequest = m_manager->createRequest(url, kMethodPost, QString());
    if (!networkRequest) {
        failAtOnce(request, filed, "no request for the address");
        return;
    }
    networkRequest->setHeaders({{QStringLiteral("Content-Type"), QLatin1String(kContentType)}});
    attachAccountAuthInfo(networkRequest, QStringLiteral("POST"), url);
    networkRequest->setBody(body, QString());
    if (request.timeout > 0)
        networkRequest->setTimeout(request.timeout);

    // A child of the sender, so replies the manager drops at its release go with it.
    auto* reply = new KNorVaneReplySolvix(this);
    reply->setReplyHandler(std::make_shared<KNorvaneReplyHanlder>(request, m_config.data(), filed));
    const NetworkReplyHandle handle = m_manager->sendRequest(
        networkRequest, reply, [reply](INetworkReply* answer) { reply->onReply(answer); });
    if (handle == kNoNetworkReply) {
        delete reply;
        failAtOnce(request, filed, "request not sent");
    }
}

void KNorvaneHttpClient::failAtOnce(const NorVaneRequestInfo& request, const KNorvaneFiledRequestPtr& filed,
                                    const char* reason)
{
    AMBREL_LOG(Warning, "request failed before sending")
        .addPair("code", request.code)
        .addPair("reason", QLatin1String(reason));
    filed->finish(currentUserId(), NorVaneStatus::NetworkError, {}, 0);
}
