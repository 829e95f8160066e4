/*
 * Answers configuration requests from memory, the database or the network, and posts show and
 * click events for items held in memory. GetConfigAsync tries memory, then goes through request to
 * the engine, whose result comes back in onUpdateFinished; that either finishes the answer and
 * refills the cache, or sets a timer that calls request again. GetConfig is the synchronous way in
 * and stops at the database. The constructor joins the cache to the change centre and, depending
 * on the host's start-up, starts the pre-request schedule now or later.
 */
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"
#include "opsconfig/norvaneservice/configuration.h"
#include "opsconfig/norvaneservice/createconfiguration.h"
#include "opsconfig/norvaneservice/datachangecenter.h"
#include "opsconfig/norvaneservice/infocollector.h"
#include "opsconfig/norvaneservice/knorvanelocalcache.h"
#include "opsconfig/norvaneservice/prerequest.h"
#include "opsconfig/norvaneservice/timerschedule.h"
#include "opsconfig/norvaneservice/updateengine.h"

#include "host/kcoreapplication.h"
#include "host/kthreadtiming.h"
#include "vmolite/logging/kdcinfoc.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTimer>

namespace norvaneservice {

namespace {

const char kDefaultSource[] = "norvaneservice";
const char kMemoryOrigin[] = "memory_cache";
const char kShowEvent[] = "norvane_show";
const char kClickEvent[] = "norvane_click";
const char kButtonNameField[] = "button_name";
const char kOfficeSuiteApp[] = "orviaoffice";
// The host applications that keep the database fresh for the whole suite.
const char* const kPreRequestApps[] = {"orvia", "zq", "qpd", "orviaoffice", "pdf"};

constexpr int kOfficeSuiteTimingState = 1;
constexpr int kApplicationTimingState = 4;
constexpr uint kCollectFirst = 1;
constexpr uint kCollectSecond = 0;
constexpr double kCollectProbability = 1;
constexpr int kMsPerSecond = 1000;

// The log calls take c_str() of the returned temporary, which holds until the end of that
// statement; the pointer must not be kept longer.
std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

QMap<QString, QJsonObject> answerMap(const QList<OpData>& items)
{
    QMap<QString, QJsonObject> map;
    // Items with the same key collapse into one entry, the last one winning, so the map can be
    // smaller than the list.
    for (const OpData& item : items)
        map.insert(item.key, item.answer());
    return map;
}

bool isPreRequestApp(const QString& name)
{
    for (const char* app : kPreRequestApps) {
        // The comparison is exact and case-sensitive.
        if (name == QLatin1String(app))
            return true;
    }
    return false;
}

} // namespace

// The pointers own nothing: the engine, cache, schedule and centre are children of the service,
// and a pointer turns null when its object is deleted.
class KNorvaneServiceImp::Private
{
public:
    QPointer<UpdateEngine> engine;
    QPointer<KNorvaneLocalCache> cache;
    QPointer<TimerSchedule> schedule;
    QPointer<DataChangeCenter> center;
    QPointer<PreRequest> preRequest;
};

KNorvaneServiceImp::KNorvaneServiceImp(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // These have to exist before the timing check below, which may call OnThreadTimeing at once
    // and so use the schedule.
    d->engine = new UpdateEngine(this);
    d->cache = new KNorvaneLocalCache(this);
    d->schedule = new TimerSchedule(this);
    d->center = new DataChangeCenter(this);

    KCoreApplication* app = KCoreApplication::instance();
    // Without a host application or its thread timing no pre-request is scheduled, but requests
    // are still answered.
    if (KThreadTiming* timing = app ? app->getThreadTiming() : nullptr) {
        if (timing->isThreadTimingFinished()) {
            OnThreadTimeing();
        } else {
            const int state = QCoreApplication::applicationName() == QLatin1String(kOfficeSuiteApp)
                                  ? kOfficeSuiteTimingState
                                  : kApplicationTimingState;
            timing->registerThreadTimingCallback(state, this, [this] { OnThreadTimeing(); });
        }
    }
    d->cache->listenTo(d->center);
}

KNorvaneServiceImp::~KNorvaneServiceImp()
{
    // The children are still alive here. They are deleted later by QObject's destructor, when `d`
    // is already gone, so a child's destructor must not call back into the accessors.
    if (d->center && d->cache)
        d->center->removeListener(d->cache);
}

void KNorvaneServiceImp::OnThreadTimeing()
{
    NORVANE_LOG_INFO(L"");
    if (!isPreRequestApp(QCoreApplication::applicationName()))
        return;
    // The other applications return above and never start the schedule; they can still read
    // through the service.
    d->schedule->Schedule([this] { runPreRequest(); });
}

void KNorvaneServiceImp::runPreRequest()
{
    // One pre-request and its lock per service, taken once and kept.
    if (!d->preRequest)
        d->preRequest = PreRequest::create(this);
    // Still null when create gave nothing; the next scheduled run then tries again.
    if (d->preRequest)
        d->preRequest->Do();
}

QJsonObject KNorvaneServiceImp::GetConfig(const QString& code, const QJsonObject& defaultValue)
{
    if (code.isEmpty())
        return defaultValue;
    const QList<OpData> cached = memoryLookup({code});
    if (!cached.isEmpty()) {
        NORVANE_LOG_INFO(L"from memory cache %s", wide(code).c_str());
        return cached.first().answer();
    }
    if (Configuration* config = CreateConfiguration(this, {code})) {
        const QList<OpData> rows = UpdateEngine::getFromDb(config->database(), {code}, false);
        if (!rows.isEmpty()) {
            NORVANE_LOG_INFO(L"from db cache %s", wide(code).c_str());
            // Filed in memory so that the next call for this code can be answered without the
            // database, as long as the row is valid there.
            d->cache->update(rows);
            return rows.first().answer();
        }
    }
    NORVANE_LOG_INFO(L"got nothing, return default value");
    return defaultValue;
}

bool KNorvaneServiceImp::GetConfigAsync(const QStringList& codes, const QString& source,
                                        const NorvaneServiceParams& params, NorvaneServiceCallback callback)
{
    const QString joined = codes.join(QLatin1Char('-'));
    // Refuses an empty list and a list of nothing but empty codes: {"", ""} joins to an empty
    // string, while {"", "a"} joins to "a" and goes on. After a refusal the callback is never
    // called.
    Configuration* config = codes.join(QString()).isEmpty() ? nullptr : CreateConfiguration(this, codes);
    if (!config) {
        NORVANE_LOG_INFO(L"%s", wide(joined).c_str());
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    if (config->isMemoryCacheEnabled() && PeekMemoryData(codes, callback)) {
        // The elapsed time is in microseconds: 1,500,000 ns is reported as 1500. The clock starts
        // after the configuration was created, so that cost is not in it.
        if (InfoCollector* collector = config->infoCollector())
            collector->memoryCacheHit(codes.join(QLatin1Char(',')), clock.nsecsElapsed() / 1000);
        // A hit's one line: a line costs more than the rest of the answer.
        NORVANE_LOG_INFO(L"%s hit cache", wide(joined).c_str());
        return true;
    }
    // A request that goes on to the database or the network.
    NORVANE_LOG_INFO(L"%s", wide(joined).c_str());

    RetryContext context;
    context.codes = codes;
    context.source = source.isEmpty() ? QString::fromLatin1(kDefaultSource) : source;
    context.filters = params.filters;
    context.extraParams = params.extraParams;
    return request(answerFor(callback), context);
}

bool KNorvaneServiceImp::PeekMemoryData(const QStringList& codes, const NorvaneServiceCallback& callback)
{
    const QList<OpData> items = memoryLookup(codes);
    // All or nothing: with two of three codes valid the two are dropped and the caller asks for
    // all three again. An empty list would count as a hit with an empty answer; GetConfigAsync
    // turns it away beforehand.
    if (items.size() == codes.size()) {
        finish(answerFor(callback), 0, QLatin1String(kMemoryOrigin), items);
        return true;
    }
    NORVANE_LOG_INFO(L"hit %d/%d memory cache codes %s", int(items.size()), int(codes.size()),
                     wide(codes.join(QLatin1Char(','))).c_str());
    return false;
}

QList<OpData> KNorvaneServiceImp::memoryLookup(const QStringList& codes)
{
    return d->cache->getAll(codes);
}

KNorvaneServiceImp::Answer KNorvaneServiceImp::answerFor(const NorvaneServiceCallback& callback)
{
    // The callback is copied into the answer, which outlives the asking call and is passed along
    // unchanged through every retry.
    return Answer(
        "norvaneservice::KNorvaneServiceImp::finish",
        [callback](int status, const QString& origin, const QMap<QString, QJsonObject>& items) {
            callback(status, origin, items);
        },
        this);
}

bool KNorvaneServiceImp::request(const Answer& answer, const RetryContext& context)
{
    // Created anew for each try, as the context carries the codes and not the configuration.
    Configuration* config = CreateConfiguration(this, context.codes);
    return config && d->engine &&
           d->engine->update(
               config, context.request(),
               [this, answer, context](int status, const QString& origin, const QList<OpData>& items,
                                       const QList<ExpirePayload>& taints, int retrySeconds) {
                   onUpdateFinished(answer, context, status, origin, items, taints, retrySeconds);
               });
}

void KNorvaneServiceImp::onUpdateFinished(const Answer& answer, const RetryContext& context, int status,
                                          const QString& origin, const QList<OpData>& items,
                                          const QList<ExpirePayload>& taints, int retrySeconds)
{
    // Counting from 0, tries with a count of 0, 1 or 2 may be repeated and the one with 3 is
    // final, so at most four requests go out. A delay below one second also ends the request.
    if (retrySeconds < 1 || context.retryCount >= kMaxRetries) {
        finish(answer, status, origin, items);
        // Items with a CDN address too: they are never stored, and a second
        // ask in this process would post again for them.
        d->cache->update(items);
        // Sent after the update, so that a taint for one of these channels also removes the item
        // just filed. In the opposite order the outdated item would stay in memory.
        if (!taints.isEmpty())
            d->center->fireForTantsData(taints);
        return;
    }

    // Items and taints that came with an answer to be retried are neither filed nor passed on;
    // just its status and origin are kept, for the case below.
    RetryContext next = context;
    ++next.retryCount;
    // The timer belongs to the service: it does nothing once the service is gone.
    QTimer::singleShot(retrySeconds * kMsPerSecond, this, [this, answer, next, status, origin] {
        // A retry that cannot go out ends the request with the failure it retried.
        if (!request(answer, next))
            finish(answer, status, origin, {});
    });
}

void KNorvaneServiceImp::finish(const Answer& answer, int status, const QString& origin,
                                const QList<OpData>& items)
{
    // Even a database answer, given inside the asking call, reaches the caller on a later turn.
    answer.finishLater(status, origin, answerMap(items));
}

void KNorvaneServiceImp::ShowCollect(const QString& code, const QMap<QString, QString>& params)
{
    // Nothing is posted unless the item is valid in memory at this moment, since the event's extra
    // fields come from it.
    const QList<OpData> items = memoryLookup({code});
    if (!items.isEmpty())
        postCollect(QLatin1String(kShowEvent), code, items.first().data.extraData, QString(), params);
}

void KNorvaneServiceImp::ClickCollect(const QString& code, const QString& buttonName,
                                      const QMap<QString, QString>& params)
{
    const QList<OpData> items = memoryLookup({code});
    if (!items.isEmpty())
        postCollect(QLatin1String(kClickEvent), code, items.first().data.extraData, buttonName, params);
}

void KNorvaneServiceImp::postCollect(const QString& eventName, const QString& code,
                                     const QJsonObject& extraData, const QString& buttonName,
                                     const QMap<QString, QString>& params)
{
    Q_UNUSED(code)
    QMap<QString, QString> fields;
    // Values are flattened to text: the number 3 becomes "3", while a nested object or array
    // becomes an empty string.
    for (auto it = extraData.constBegin(); it != extraData.constEnd(); ++it)
        fields.insert(it.key(), it.value().toVariant().toString());
    // Later writes win: if extraData holds "pos" as 1 and params holds it as "2", "2" is posted. A
    // button name given by the caller overrides both.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        fields.insert(it.key(), it.value());
    if (!buttonName.isEmpty())
        fields.insert(QLatin1String(kButtonNameField), buttonName);
    if (KDcInfoC* client = KDcInfoC::instance())
        client->postGeneralEvent(eventName, fields, kCollectFirst, kCollectSecond, kCollectProbability);
}

// This and the accessors below lend pointers that the caller must not delete.
UpdateEngine* KNorvaneServiceImp::updateEngine() const
{
    return d->engine.data();
}

KNorvaneLocalCache* KNorvaneServiceImp::localCache() const
{
    return d->cache.data();
}

TimerSchedule* KNorvaneServiceImp::timerSchedule() const
{
    return d->schedule.data();
}

DataChangeCenter* KNorvaneServiceImp::dataChangeCenter() const
{
    return d->center.data();
}

PreRequest* KNorvaneServiceImp::preRequest() const
{
    return d->preRequest.data();
}

} // namespace norvaneservice
