#include "opsconfig/knorvanehttpclient.h"

#include "core/accounthelpers.h"
#include "core/logline.h"
#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/knorvanereplyhanlder.h"
#include "opsconfig/knorvanereplysolvix.h"

#include "solvix/inetworkmanager.h"
#include "vmolite/logging/kxloggerlite.h"

namespace {

const char kContentType[] = "application/json";

} // namespace

KNorvaneHttpClient::KNorvaneHttpClient(KNorvaneConfig* config)
    : QObject(config)
    , m_manager(loadNetworkManager())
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
    INetworkRequest* networkRequest = m_manager->createRequest(url, NetworkMethodPost, QString());
    if (!networkRequest) {
        failAtOnce(request, filed, "no request for the address");
        return;
    }
    networkRequest->setHeaders({{QStringLiteral("Content-Type"), QLatin1String(kContentType)}});
    attachAccountAuthInfo(networkRequest, QStringLiteral("POST"), url);
    networkRequest->setBody(body, QString());
    // Zero or a negative value sets no timeout here, so the network request keeps whatever it
    // started with.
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

// Static, and the last call on each path through post: finish may end the client, which is the
// parent of this sender, so no member may be touched afterwards.
void KNorvaneHttpClient::failAtOnce(const NorVaneRequestInfo& request, const KNorvaneFiledRequestPtr& filed,
                                    const char* reason)
{
    AMBREL_LOG(Warning, "request failed before sending")
        .addPair("code", request.code)
        .addPair("reason", QLatin1String(reason));
    filed->finish(currentUserId(), NorVaneStatus::NetworkError, {}, 0);
}
