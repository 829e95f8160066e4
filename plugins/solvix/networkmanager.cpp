/*
 * Owns each request and download from creation to callback and runs their transfers on a worker
 * thread, under deadlines kept on this one. A sent request moves from m_unsent to m_running, a
 * download stays in m_downloads, and launch() adds a flight that land() removes at the answer or
 * the deadline. The result is stored and its delivery queued, so callbacks run in a later turn of
 * the event loop. Each step looks its record up again by number, since release() may have cleared
 * it meanwhile. The maps have no lock: calls belong on the manager's thread.
 */
#include "networkmanager.h"

#include "networkdownloadreply.h"
#include "networkreply.h"
#include "networkworker.h"
#include "solvixlog.h"

#include "testing/solvixtesting.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

// No request waits for ever, whatever its caller set.
constexpr int kDefaultTimeoutMs = 30000;
// Answers are held in memory; downloads go to disk but still end somewhere.
constexpr qint64 kMaxReplyBodyBytes = 32 * 1024 * 1024;
// That is 268,435,456 bytes. The product is worked out as an int before it is widened, and still
// fits; a first factor of 2048 would not.
constexpr qint64 kMaxDownloadBytes = 256 * 1024 * 1024;

qint64 bodyLimit(qint64 builtIn)
{
    // A positive limit from the testing hook replaces the built-in one; zero or less leaves it in
    // force.
    const qint64 set = platform::testing::networkBodyLimit();
    return set > 0 ? set : builtIn;
}

// Queries may carry user data; the log gets scheme, host and path only.
QString loggedUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

NetworkManager::NetworkManager(const QString& name)
    : m_name(name)
{}

NetworkManager::~NetworkManager()
{
    // After release() all of this is empty already, and doing it again changes nothing.
    endWorkers();
    m_flights.clear();
    m_running.clear();
    m_downloads.clear();
    m_unsent.clear();
}

void NetworkManager::setTimeout(int ms)
{
    // Zero stands for "not set" and lets timeoutFor() look further. Transfers already under way
    // keep the deadline they started with.
    m_timeoutMs = ms > 0 ? ms : 0;
}

INetworkRequest* NetworkManager::createRequest(const QUrl& url, int method, const QString& label)
{
    if (m_released)
        return nullptr;
    QNetworkAccessManager::Operation operation;
    if (!NetworkRequest::operationFromMethod(method, &operation)) {
        SolvixLog::warning("NetworkManager::createRequest", QStringLiteral("unknown method %1").arg(method));
        return nullptr;
    }
    if (!NetworkRequest::isSupportedUrl(url)) {
        SolvixLog::warning("NetworkManager::createRequest",
                           QStringLiteral("not an http or https address: %1").arg(loggedUrl(url)));
        return nullptr;
    }
    auto request = std::make_unique<NetworkRequest>(url, operation, label);
    INetworkRequest* created = request.get();
    // The manager owns the request and the caller gets a bare pointer, which is also the key
    // send() finds it by.
    m_unsent.emplace(created, std::move(request));
    return created;
}

NetworkReplyHandle NetworkManager::sendRequest(INetworkRequest* request, QObject* receiver,
                                               std::function<void(INetworkReply*)> completion)
{
    return send(request, receiver, std::move(completion));
}

NetworkReplyHandle NetworkManager::sendRequest(INetworkRequest* request)
{
    return send(request, nullptr, nullptr);
}

NetworkReplyHandle NetworkManager::send(INetworkRequest* request, QObject* receiver,
                                        std::function<void(INetworkReply*)> completion)
{
    if (m_released)
        return kNoNetworkReply;
    // The pointer is compared, not followed, so a null, foreign or already sent request is turned
    // away without being touched.
    const auto unsent = m_unsent.find(request);
    if (unsent == m_unsent.end()) {
        SolvixLog::warning(
            "NetworkManager::sendRequest",
            QStringLiteral("not a request of this manager, or sent before; manager: %1").arg(m_name));
        return kNoNetworkReply;
    }
    RunningRequest running;
    running.request = std::move(unsent->second);
    m_unsent.erase(unsent);
    running.receiver = receiver;
    // Without a receiver the completion is dropped, and onRequestFinished() then discards the
    // answer instead of queuing a delivery.
    if (receiver)
        running.completion = std::move(completion);

    HttpTransfer::Setup setup;
    // Everything the transfer needs is copied out first, as the record is moved into m_running
    // below and the worker thread must not read it.
    setup.request = running.request->toNetworkRequest();
    setup.operation = running.request->operation();
    setup.body = running.request->body();
    setup.bodyLimit = bodyLimit(kMaxReplyBodyBytes);
    const int timeoutMs = timeoutFor(running.request->timeout());

    // Counting up before use keeps the first handle different from kNoNetworkReply, which callers
    // get for a refused request.
    const NetworkReplyHandle handle = ++m_lastHandle;
    m_running.emplace(handle, std::move(running));
    launch(false, handle, std::move(setup), timeoutMs);
    return handle;
}

// The request's own timeout wins, then the manager's, then the testing hook's, then the default.
// With 5000 on the request and 10000 on the manager it is 5000; with 0 on both and no hook value
// it is 30000. The result is above zero in each case.
int NetworkManager::timeoutFor(int requestTimeoutMs) const
{
    if (requestTimeoutMs > 0)
        return requestTimeoutMs;
    if (m_timeoutMs > 0)
        return m_timeoutMs;
    const int set = platform::testing::networkDefaultTimeout();
    return set > 0 ? set : kDefaultTimeoutMs;
}

void NetworkManager::launch(bool isDownload, quint64 owner, HttpTransfer::Setup setup, int timeoutMs)
{
    // There is no worker before the first transfer and none after retire() has set the last one
    // aside.
    if (!m_worker) {
        m_worker = NetworkWorker::create(m_name);
        connect(m_worker, &NetworkWorker::transferFinished, this, &NetworkManager::onTransferFinished,
                Qt::QueuedConnection);
        m_workers.emplace(m_worker, 0);
    }
    const quint64 id = ++m_lastFlight;
    Flight flight;
    flight.isDownload = isDownload;
    flight.owner = owner;
    flight.worker = m_worker;
    flight.claim = std::make_shared<std::atomic_bool>(false);
    flight.timeoutMs = timeoutMs;
    // The deadline lives here, on a thread no answer can hold.
    flight.deadline = std::make_unique<QTimer>();
    flight.deadline->setSingleShot(true);
    // The timer carries the flight's number, not a pointer or iterator, so a flight that has gone
    // is simply not found.
    connect(flight.deadline.get(), &QTimer::timeout, this, [this, id] { onDeadline(id); });
    flight.deadline->start(timeoutMs);
    // The transfer and the deadline share this flag; onDeadline() goes ahead only if it is the one
    // to turn it from false to true.
    setup.claim = flight.claim;
    ++m_workers[m_worker];
    // The flight may be entered after the send: the answer arrives as a queued call on this
    // thread, so it cannot be handled before launch() returns.
    m_worker->send(id, std::move(setup));
    m_flights.emplace(id, std::move(flight));
}

void NetworkManager::onTransferFinished(quint64 flight, const TransferResult& result)
{
    // An answer can still be queued when its flight has ended by deadline or been cleared by
    // release(); it is then ignored.
    if (m_flights.count(flight) != 0)
        land(flight, result);
}

void NetworkManager::onDeadline(quint64 flight)
{
    const auto it = m_flights.find(flight);
    if (it == m_flights.end())
        return;
    // Lost: the answer was complete in time and is on its way.
    if (it->second.claim->exchange(true))
        return;
    NetworkWorker* worker = it->second.worker;
    // Posted before land(), which may shut this worker down: the worker takes its calls in order,
    // so the abort comes ahead of its end.
    worker->abort(flight);
    TransferResult timedOut;
    timedOut.error = NetworkTimeoutError;
    timedOut.detail = QStringLiteral("no complete answer within %1 ms").arg(it->second.timeoutMs);
    land(flight, timedOut);
    // Only after land(), so that this flight is no longer counted. The pointer is just compared if
    // land() has already let the worker go.
    retire(worker);
}

// Every transfer ends here once, by its answer or by its deadline.
void NetworkManager::land(quint64 flight, const TransferResult& result)
{
    const auto it = m_flights.find(flight);
    Flight landed = std::move(it->second);
    m_flights.erase(it);
    landed.deadline.release()->deleteLater(); // its timeout may be what got us here
    const auto worker = m_workers.find(landed.worker);
    // An idle worker is kept while it is the current one. A retired worker with 3 flights, say,
    // counts 2, 1, 0 as they land and is shut down at 0.
    if (worker != m_workers.end() && --worker->second == 0 && landed.worker != m_worker) {
        landed.worker->shutdown();
        m_workers.erase(worker);
    }
    if (landed.isDownload)
        onDownloadFinished(landed.owner, result);
    else
        onRequestFinished(landed.owner, result);
}

// A request ran out of time: its worker may be held by Qt for long, so later transfers get a
// fresh one. The old worker ends once its last transfer has.
void NetworkManager::retire(NetworkWorker* worker)
{
    // Several flights of one worker may time out; the first retires it and the others find nothing
    // to do.
    if (worker != m_worker)
        return;
    m_worker = nullptr;
    const auto it = m_workers.find(worker);
    // With no flight left, land() will not see this worker again, so it has to be ended here.
    if (it != m_workers.end() && it->second == 0) {
        worker->shutdown();
        m_workers.erase(it);
    }
}

void NetworkManager::endWorkers()
{
    // This posts the end and does not wait for it, so a worker held by Qt does not hold this
    // thread. The pointers must not be used afterwards.
    for (const auto& worker : m_workers)
        worker.first->shutdown();
    m_workers.clear();
    m_worker = nullptr;
}

void NetworkManager::onRequestFinished(NetworkReplyHandle handle, const TransferResult& result)
{
    const auto it = m_running.find(handle);
    if (it == m_running.end())
        return;
    RunningRequest& running = it->second;
    if (result.error != NetworkNoError)
        logFailure("NetworkManager::onRequestFinished", QStringLiteral("request"), running.request->url(),
                   result);
    if (!running.completion) {
        m_running.erase(it);
        return;
    }
    // Kept as a copy, since the caller's result may be a local, as in onDeadline(), and delivery
    // comes later.
    running.result = result;
    // Callers' code runs in a turn of its own, never inside Qt Network's signals.
    QMetaObject::invokeMethod(
        this, [this, handle] { deliverReply(handle); }, Qt::QueuedConnection);
}

void NetworkManager::deliverReply(NetworkReplyHandle handle)
{
    const auto it = m_running.find(handle);
    if (m_released || it == m_running.end())
        return;
    // While the depth is above zero, release() leaves the deletion to endCallback(), so the
    // manager outlives the callback.
    ++m_callbackDepth;
    {
        // Taken out of the map before the callback, which may send more requests or call release()
        // and clear the map. The local keeps the request and result alive for the reply.
        RunningRequest running = std::move(it->second);
        m_running.erase(it);
        // If the receiver has been destroyed the completion is not called, but the record is gone
        // all the same.
        if (running.receiver && running.result) {
            NetworkReply reply(handle, running.request.get(), *running.result);
            running.completion(&reply);
        }
    }
    // Outside the inner block, so the reply and the record are destroyed first. The manager may be
    // deleted in here; no member may be touched after it.
    endCallback();
}

INetworkDownloadRequest* NetworkManager::createDownload(const QUrl& url, const QString& filePath,
                                                        const QString& label, bool overwrite)
{
    if (m_released)
        return nullptr;
    // Whether the file already exists is not looked at here but in startDownload().
    if (!NetworkRequest::isSupportedUrl(url) || filePath.isEmpty()) {
        SolvixLog::warning("NetworkManager::createDownload",
                           QStringLiteral("no download of %1 to \"%2\"").arg(loggedUrl(url), filePath));
        return nullptr;
    }
    Download entry;
    entry.download = std::make_unique<NetworkDownload>(url, filePath, label, overwrite);
    INetworkDownloadRequest* created = entry.download.get();
    m_downloads.emplace(++m_lastDownloadId, std::move(entry));
    return created;
}

bool NetworkManager::startDownload(INetworkDownloadRequest* download)
{
    if (m_released || !download)
        return false;
    // The map is keyed by number while the caller holds a pointer, hence the search through the
    // entries.
    const auto it = std::find_if(m_downloads.begin(), m_downloads.end(), [download](const auto& entry) {
        return entry.second.download.get() == download;
    });
    if (it == m_downloads.end() || it->second.started) {
        SolvixLog::warning(
            "NetworkManager::startDownload",
            QStringLiteral("not a download of this manager, or started before; manager: %1").arg(m_name));
        return false;
    }
    const quint64 id = it->first;
    Download& entry = it->second;
    // Unlike a sent request, the entry stays where it is until delivery, so this flag is what
    // refuses a second start.
    entry.started = true;
    NetworkDownload& target = *entry.download;

    // An existing file that may not be overwritten is left alone and reported with a default
    // result, without a transfer. Delivery is still queued, so the callback comes after this
    // method has returned true.
    if (!target.overwrite() && QFileInfo::exists(target.filePath())) {
        entry.result = TransferResult();
        QMetaObject::invokeMethod(
            this, [this, id] { deliverDownload(id); }, Qt::QueuedConnection);
        return true;
    }

    HttpTransfer::Setup setup;
    setup.request = target.settings().toNetworkRequest();
    setup.operation = QNetworkAccessManager::GetOperation;
    setup.bodyLimit = bodyLimit(kMaxDownloadBytes);
    setup.filePath = target.filePath();
    launch(true, id, std::move(setup), timeoutFor(target.settings().timeout()));
    return true;
}

void NetworkManager::onDownloadFinished(quint64 id, const TransferResult& result)
{
    const auto it = m_downloads.find(id);
    if (it == m_downloads.end())
        return;
    Download& entry = it->second;
    if (result.error != NetworkNoError)
        logFailure("NetworkManager::onDownloadFinished", QStringLiteral("download"), entry.download->url(),
                   result);
    entry.result = result;
    QMetaObject::invokeMethod(
        this, [this, id] { deliverDownload(id); }, Qt::QueuedConnection);
}

void NetworkManager::deliverDownload(quint64 id)
{
    const auto it = m_downloads.find(id);
    if (m_released || it == m_downloads.end())
        return;
    ++m_callbackDepth;
    {
        // Moved out for the same reason as in deliverReply(): release() inside the callback clears
        // m_downloads.
        Download entry = std::move(it->second);
        m_downloads.erase(it);
        // A copy: the callback may replace or drop the manager's own.
        const std::function<void(INetworkDownloadReply*)> finished = m_downloadFinished;
        // Callback and context are read at delivery, so a download started earlier reports to the
        // latest pair set. With either missing, the entry is dropped unreported.
        if (finished && m_downloadContext && entry.result) {
            NetworkDownloadReply reply(*entry.download, *entry.result);
            finished(&reply);
        }
    }
    endCallback();
}

void NetworkManager::setDownloadFinished(QObject* context,
                                         std::function<void(INetworkDownloadReply*)> finished)
{
    m_downloadContext = context;
    m_downloadFinished = std::move(finished);
}

void NetworkManager::release()
{
    if (m_released)
        return;
    // Set first: from here on creating, sending and starting are refused, and deliveries already
    // queued return at once.
    m_released = true;
    // A request or download whose callback is running has left its map and is not counted; a
    // download created but never started is.
    if (!m_running.empty() || !m_downloads.empty())
        SolvixLog::info("NetworkManager::release",
                        QStringLiteral("ended with %1 requests and %2 downloads unanswered; manager: %3")
                            .arg(m_running.size())
                            .arg(m_downloads.size())
                            .arg(m_name));
    // A request made and never sent is a caller's fault.
    if (!m_unsent.empty())
        SolvixLog::warning("NetworkManager::release",
                           QStringLiteral("ended with %1 requests created and never sent; manager: %2")
                               .arg(m_unsent.size())
                               .arg(m_name));
    endWorkers();
    m_flights.clear();
    m_running.clear();
    m_downloads.clear();
    m_unsent.clear();
    // Drops what the callback captured. A callback now running is a copy and is not affected.
    m_downloadFinished = nullptr;
    if (m_callbackDepth == 0)
        delete this;
}

// Last step of every callback; a release() asked for inside it takes effect here.
void NetworkManager::endCallback()
{
    // Callbacks can nest when one runs an event loop. If release() is called at depth 2, the inner
    // return leaves 1 and the outer one leaves 0, and only then is the manager deleted.
    --m_callbackDepth;
    if (m_released && m_callbackDepth == 0)
        delete this;
}

void NetworkManager::prepareUrl(const QUrl& url)
{
    // The address is only checked and logged; no connection is opened.
    if (!NetworkRequest::isSupportedUrl(url))
        SolvixLog::warning("NetworkManager::prepareUrl",
                           QStringLiteral("not an http or https address: %1").arg(loggedUrl(url)));
}

void NetworkManager::logFailure(const char* function, const QString& what, const QUrl& url,
                                const TransferResult& result) const
{
    SolvixLog::warning(function,
                       QStringLiteral("%1 failed url: %2, error: %3, status: %4, detail: %5, manager: %6")
                           .arg(what, loggedUrl(url))
                           .arg(result.error)
                           .arg(result.httpStatus)
                           .arg(result.detail, m_name));
}
