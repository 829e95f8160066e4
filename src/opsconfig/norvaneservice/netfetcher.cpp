#include "opsconfig/norvaneservice/netfetcher.h"

#include "core/accounthelpers.h"
#include "core/loglibbinding.h"
#include "core/networkplugin.h"
#include "core/qualifiedname.h"

#include "qlx/i18n.h"
#include "solvix/inetworkmanager.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTimer>
#include <QUrl>

#include <map>

namespace norvaneservice {

namespace {

const char kManagerName[] = "norvane_request";
const char kUserIdProperty[] = "userId";
const char kLangProperty[] = "lang";
const char kJsonContentType[] = "application/json";

constexpr int kTooManyRequests = 429;
// What a waiter gets when its request could not be created or sent.
constexpr int kNotSentError = NetworkTransportError;

// Content from a CDN is public and stored to be shown later: it must come over
// TLS. The local machine is allowed for development servers.
bool isAcceptedCdnUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString loggedUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Hands the answer to waiters already taken out of the fetcher; uses nothing of
// it, so a completion may end the fetcher.
void deliver(const QList<PendingRequest>& waiters, const NetResponseResult& result, int retrySeconds)
{
    for (const PendingRequest& waiter : waiters) {
        if (waiter.guarded && !waiter.receiver)
            continue;
        if (!waiter.completion)
            continue;
        NetResponseResult answer = result;
        answer.fromMerge = waiter.fromMerge;
        if (waiter.startMs > 0)
            answer.elapsed = (QDateTime::currentMSecsSinceEpoch() - waiter.startMs) * 1000;
        waiter.completion(answer, retrySeconds);
    }
}

} // namespace

class NetFetcher::Private
{
public:
    // A request filed but not yet handed to the manager.
    struct Outgoing
    {
        QString key;
        QUrl url;
        int method = NetworkMethodPost;
        QByteArray body;
        int timeoutMs = 0;
        QVariantMap properties;
        bool sign = false;
    };

    explicit Private(NetFetcher* q)
        : q(q)
    {}

    bool hasWaiters(const QString& key) const { return waiters.find(key) != waiters.end(); }
    int waiterCount(const QString& key) const { return int(waiters.count(key)); }
    bool accept(const Outgoing& outgoing, NetFetchCompletion completion, QObject* receiver);
    void send(const Outgoing& outgoing);
    void finish(const QString& key, const NetResponseResult& result, int retrySeconds);

    NetFetcher* q;
    NetworkManagerPtr manager;
    QHash<NetworkReplyHandle, QString> inFlight;    // reply handle -> waiters' key
    std::multimap<QString, PendingRequest> waiters; // equal keys keep their filing order
};

bool NetFetcher::Private::accept(const Outgoing& outgoing, NetFetchCompletion completion, QObject* receiver)
{
    PendingRequest waiter;
    waiter.startMs = QDateTime::currentMSecsSinceEpoch();
    waiter.completion = std::move(completion);
    waiter.guarded = receiver != nullptr;
    waiter.receiver = receiver;

    if (hasWaiters(outgoing.key)) {
        waiter.fromMerge = true;
        waiters.emplace(outgoing.key, std::move(waiter));
        NORVANE_LOG_INFO(L"merge request url %s size %d", outgoing.url.toString().toStdWString().c_str(),
                         waiterCount(outgoing.key));
        return true;
    }

    manager->prepareUrl(outgoing.url);
    waiters.emplace(outgoing.key, std::move(waiter));
    // Sent on a later turn, so the answer never arrives inside the asking call.
    QTimer::singleShot(0, q, [this, outgoing] { send(outgoing); });
    return true;
}

void NetFetcher::Private::send(const Outgoing& outgoing)
{
    NetResponseResult failure;
    failure.error = kNotSentError;
    failure.httpStatus = 0;
    failure.properties = outgoing.properties;

    INetworkRequest* request =
        manager ? manager->createRequest(outgoing.url, outgoing.method, QString()) : nullptr;
    if (!request) {
        NORVANE_LOG_ERROR(L"create request failed url %s", loggedUrl(outgoing.url).toStdWString().c_str());
        finish(outgoing.key, failure, 0);
        return;
    }
    if (!outgoing.properties.isEmpty())
        request->setProperties(outgoing.properties);
    if (!outgoing.body.isEmpty())
        request->setBody(outgoing.body, QLatin1String(kJsonContentType));
    if (outgoing.timeoutMs > 0)
        request->setTimeout(outgoing.timeoutMs);
    if (outgoing.sign)
        attachAccountAuthInfo(
            request, outgoing.method == NetworkMethodPost ? QStringLiteral("POST") : QStringLiteral("GET"),
            outgoing.url);

    const NetworkReplyHandle handle =
        manager->sendRequest(request, q, [this](INetworkReply* reply) { q->onReply(reply); });
    if (handle == kNoNetworkReply) {
        NORVANE_LOG_ERROR(L"send request failed url %s", loggedUrl(outgoing.url).toStdWString().c_str());
        finish(outgoing.key, failure, 0);
        return;
    }
    inFlight.insert(handle, outgoing.key);
}

// The only way an answer leaves the fetcher: the address's waiters are taken
// out first, so none is answered twice and a waiter filed meanwhile starts a
// request of its own.
void NetFetcher::Private::finish(const QString& key, const NetResponseResult& result, int retrySeconds)
{
    QList<PendingRequest> taken;
    const auto range = waiters.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        taken.append(std::move(it->second));
    waiters.erase(range.first, range.second);
    deliver(taken, result, retrySeconds);
}

NetFetcher::NetFetcher(QObject* parent)
    : NetFetcher(nullptr, parent)
{
    d->manager = loadNetworkManager(QLatin1String(kManagerName));
}

NetFetcher::NetFetcher(INetworkManager* manager, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->manager.reset(manager);
}

NetFetcher::~NetFetcher() = default;

bool NetFetcher::hasNetworkManager() const
{
    return d->manager != nullptr;
}

bool NetFetcher::PostRequest(const QString& url, const QByteArray& body, int timeoutMs,
                             NetFetchCompletion completion, QObject* receiver)
{
    if (url.isEmpty() || !d->manager)
        return false;
    Private::Outgoing outgoing;
    outgoing.key = QStringLiteral("POST ") + url;
    outgoing.url = QUrl(url);
    outgoing.method = NetworkMethodPost;
    outgoing.body = body;
    outgoing.timeoutMs = timeoutMs;
    // Taken now: the reply is checked against the user and language of the ask.
    outgoing.properties = {{QLatin1String(kUserIdProperty), currentUserId()},
                           {QLatin1String(kLangProperty), qlx::i18n::language(2, true)}};
    outgoing.sign = true;
    return d->accept(outgoing, std::move(completion), receiver);
}

bool NetFetcher::GetRequest(const QString& url, int timeoutMs, NetFetchCompletion completion,
                            QObject* receiver)
{
    if (url.isEmpty() || !d->manager)
        return false;
    const QUrl address(url);
    if (!isAcceptedCdnUrl(address)) {
        NORVANE_LOG_ERROR(L"cdn url refused, not https %s", loggedUrl(address).toStdWString().c_str());
        return false;
    }
    Private::Outgoing outgoing;
    outgoing.key = QStringLiteral("GET ") + url;
    outgoing.url = address;
    outgoing.method = NetworkMethodGet;
    outgoing.timeoutMs = timeoutMs;
    // Public content: the account's signature and cookies stay home.
    outgoing.sign = false;
    return d->accept(outgoing, std::move(completion), receiver);
}

void NetFetcher::onReply(INetworkReply* reply)
{
    if (!reply)
        return;
    const auto found = d->inFlight.find(reply->handle());
    if (found == d->inFlight.end())
        return;
    const QString key = found.value();
    d->inFlight.erase(found);

    NetResponseResult result;
    if (INetworkRequest* request = reply->request())
        result.properties = request->properties();
    result.error = reply->error();
    result.httpStatus = reply->httpStatus();
    result.body = reply->body();
    d->finish(key, result, retryDelaySeconds(result.httpStatus, reply->headers()));
}

int NetFetcher::retryDelaySeconds(int httpStatus, const QVariantMap& headers)
{
    if (httpStatus != kTooManyRequests)
        return 0;
    // No delay it can honour (none, a date, garbage): the failure is answered at once.
    return qMax(0, retryAfterSeconds(headers));
}

} // namespace norvaneservice
