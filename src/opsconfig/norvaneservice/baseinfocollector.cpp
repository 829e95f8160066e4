/*
 * Turns each reported answer, failure or merged request into a usage event posted at once, and
 * sums the durations of memory, database and network answers for averages posted on destruction.
 * The three answer methods update their tally under one shared mutex and post only after releasing
 * it. Errors and merged requests are posted without being tallied.
 */
#include "opsconfig/norvaneservice/baseinfocollector.h"

#include "vmolite/logging/kdcinfoc.h"

#include <QMutex>
#include <QMutexLocker>

#include <limits>

namespace norvaneservice {

namespace {

const char kResultEvent[] = "norvane_get_data_result";
const char kErrorEvent[] = "norvane_request_error";
const char kPendingEvent[] = "norvane_request_pending";
const char kTotalEvent[] = "norvane_get_data_total";
const char kBackend[] = "norvane_service";
const char kMemoryType[] = "memory_cache";
const char kDbType[] = "db_cache";
const char kNetworkType[] = "network_request";
const char kPendingType[] = "pending_succ";

constexpr uint kCacheFirst = 1000;
constexpr uint kNetworkFirst = 100;
constexpr uint kOtherFirst = 0;
constexpr uint kSecond = 0;
constexpr double kProbability = 1;

using Field = QPair<QString, QString>;

Field field(const char* name, const QString& value)
{
    return {QString::fromLatin1(name), value};
}

Field field(const char* name, const char* value)
{
    return field(name, QString::fromLatin1(value));
}

Field field(const char* name, qint64 value)
{
    return field(name, QString::number(value));
}

// Without a client the event is dropped; an answer's tally, updated before this call, still counts
// it.
void post(const char* eventName, const KDcInfoC::Fields& fields, uint first)
{
    if (KDcInfoC* client = KDcInfoC::instance())
        client->postGeneralEvent(QString::fromLatin1(eventName), fields, first, kSecond, kProbability);
}

} // namespace

class BaseInfoCollectorPrivate
{
public:
    // Has no lock of its own: adding to it or copying it must happen under the mutex of the
    // enclosing object.
    struct Tally
    {
        qint64 count = 0;
        qint64 sum = 0;

        // On overflow the sum is clamped to a limit. Two addends overflow only when they share a
        // sign, so the sign of elapsed tells which limit was crossed.
        void add(qint64 elapsed)
        {
            ++count;
            // A wild elapsed value must not wrap the sum around.
            if (__builtin_add_overflow(sum, elapsed, &sum))
                sum = elapsed > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
    };

    QMutex mutex;
    Tally memory;
    Tally db;
    Tally network;
};

BaseInfoCollector::BaseInfoCollector(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<BaseInfoCollectorPrivate>())
{}

BaseInfoCollector::~BaseInfoCollector()
{
    // The tallies are copied under the lock, which is then released so that posting runs without
    // it.
    QMutexLocker locker(&d->mutex);
    const QList<QPair<const char*, BaseInfoCollectorPrivate::Tally>> tallies = {
        {kMemoryType, d->memory}, {kDbType, d->db}, {kNetworkType, d->network}};
    locker.unlock();
    for (const auto& tally : tallies) {
        // A kind with no answers posts no total, which also keeps the average below from dividing
        // by zero.
        if (tally.second.count <= 0)
            continue;
        // Integer division drops the fraction: answers of 10 and 15 give 25 / 2, posted as 12.
        post(kTotalEvent,
             {field("backend", kBackend), field("count", tally.second.count), field("type", tally.first),
              field("avgelapse", tally.second.sum / tally.second.count)},
             kOtherFirst);
    }
}

void BaseInfoCollector::memoryCacheHit(const QString& codes, qint64 elapsed)
{
    {
        QMutexLocker locker(&d->mutex);
        d->memory.add(elapsed);
    }
    post(kResultEvent,
         {field("backend", kBackend), field("code", codes), field("type", kMemoryType),
          field("elapse", elapsed)},
         kCacheFirst);
}

void BaseInfoCollector::dbCacheHit(const QString& codes, qint64 elapsed)
{
    {
        QMutexLocker locker(&d->mutex);
        d->db.add(elapsed);
    }
    post(kResultEvent,
         {field("backend", kBackend), field("code", codes), field("type", kDbType), field("elapse", elapsed)},
         kCacheFirst);
}

// Tallied whatever responseCode is, so the network average is not limited to successful replies.
void BaseInfoCollector::networkResult(const QString& codes, int responseCode, qint64 elapsed)
{
    {
        QMutexLocker locker(&d->mutex);
        d->network.add(elapsed);
    }
    post(kResultEvent,
         {field("backend", kBackend), field("code", codes), field("type", kNetworkType),
          field("elapse", elapsed), field("respcode", responseCode)},
         kNetworkFirst);
}

void BaseInfoCollector::requestError(const QString& codes, qint64 elapsed, int result, int httpStatus)
{
    post(kErrorEvent,
         {field("backend", kBackend), field("code", codes), field("result", result), field("elapse", elapsed),
          field("respcode", httpStatus)},
         kOtherFirst);
}

// Here "respcode" carries the result, whereas requestError puts the HTTP status there and sends
// its result separately.
void BaseInfoCollector::mergedRequest(const QString& codes, qint64 elapsed, qint64 requestElapsed, int result)
{
    post(kPendingEvent,
         {field("code", codes), field("type", kPendingType), field("elapse", elapsed),
          field("requst_elapse", requestElapsed), field("respcode", result)},
         kOtherFirst);
}

} // namespace norvaneservice
