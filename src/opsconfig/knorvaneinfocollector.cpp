#include "opsconfig/knorvaneinfocollector.h"

#include "vmolite/logging/kdcinfoc.h"

namespace {

const char kBackend[] = "solvix";

const char kEventGetDataResult[] = "norvane_get_data_result";
const char kEventRequestError[] = "norvane_request_error";
const char kEventRequestPending[] = "norvane_request_pending";
const char kEventGetDataTotal[] = "norvane_get_data_total";

constexpr uint kLocalCacheFirst = 1000;
constexpr uint kRequestResultFirst = 100;
constexpr double kAlways = 1;

QString number(qint64 value)
{
    return QString::number(value);
}

// An event is dropped without notice when there is no KDcInfoC instance, so callers need no check
// of their own. Events that pass no `first` use 0.
void post(const char* eventName, const KDcInfoC::Fields& fields, uint first = 0)
{
    if (KDcInfoC* dc = KDcInfoC::instance())
        dc->postGeneralEvent(QLatin1String(eventName), fields, first, 0, kAlways);
}

} // namespace

KNorvaneInfoCollector::KNorvaneInfoCollector(QObject* parent)
    : QObject(parent)
    , m_backend(QLatin1String(kBackend))
{}

KNorvaneInfoCollector::~KNorvaneInfoCollector() = default;

void KNorvaneInfoCollector::addCacheHit()
{
    QMutexLocker lock(&m_mutex);
    ++m_cacheCount;
}

// Count and total change under one lock, so a reader holding the mutex sees a pair that belongs
// together; the average in onAppQuit depends on that.
void KNorvaneInfoCollector::addRequest(qint64 elapsedMs)
{
    QMutexLocker lock(&m_mutex);
    ++m_requestCount;
    m_elapsedTotal += elapsedMs;
}

int KNorvaneInfoCollector::cacheCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_cacheCount;
}

int KNorvaneInfoCollector::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requestCount;
}

qint64 KNorvaneInfoCollector::elapsedTotal() const
{
    QMutexLocker lock(&m_mutex);
    return m_elapsedTotal;
}

// Needs no lock: the text is const and set in the constructor.
QString KNorvaneInfoCollector::backend() const
{
    return m_backend;
}

void KNorvaneInfoCollector::postLocalCacheResult(const QString& code, qint64 elapsedMs)
{
    post(kEventGetDataResult,
         {{QStringLiteral("backend"), m_backend},
          {QStringLiteral("code"), code},
          {QStringLiteral("type"), QStringLiteral("fromlocalcache")},
          {QStringLiteral("elapse"), number(elapsedMs)}},
         kLocalCacheFirst);
}

// Shares its event name with postLocalCacheResult; the "type" field tells the two apart.
void KNorvaneInfoCollector::postRequestResult(const QString& code, qint64 elapsedMs, const QString& respCode,
                                              const QString& mkKey)
{
    post(kEventGetDataResult,
         {{QStringLiteral("backend"), m_backend},
          {QStringLiteral("code"), code},
          {QStringLiteral("type"), QStringLiteral("fromrequest")},
          {QStringLiteral("elapse"), number(elapsedMs)},
          {QStringLiteral("respcode"), respCode},
          {QStringLiteral("mk_key"), mkKey}},
         kRequestResultFirst);
}

// Here "respcode" carries the HTTP status, while postRequestResult puts the reply's own code under
// the same key.
void KNorvaneInfoCollector::postRequestError(const NorVaneRequestInfo& request, int error, qint64 elapsedMs,
                                             const QString& httpStatus)
{
    post(kEventRequestError, {{QStringLiteral("backend"), m_backend},
                              {QStringLiteral("code"), request.code},
                              {QStringLiteral("result"), number(error)},
                              {QStringLiteral("elapse"), number(elapsedMs)},
                              {QStringLiteral("respcode"), httpStatus}});
}

void KNorvaneInfoCollector::postPendingHit(const QString& code)
{
    post(kEventRequestPending,
         {{QStringLiteral("code"), code}, {QStringLiteral("type"), QStringLiteral("hitpending")}});
}

// The two durations differ for a request that joined late: if the one in flight took 500 ms and
// this one joined after 300 ms, it waited about 200 ms.
void KNorvaneInfoCollector::postPendingResult(const QString& code, qint64 waitedMs, qint64 requestElapsedMs,
                                              NorVaneStatus status)
{
    post(kEventRequestPending, {{QStringLiteral("code"), code},
                                {QStringLiteral("type"), QStringLiteral("pendingsucc")},
                                {QStringLiteral("elapse"), number(waitedMs)},
                                {QStringLiteral("requst_elapse"), number(requestElapsedMs)},
                                {QStringLiteral("respcode"), number(static_cast<int>(status))}});
}

void KNorvaneInfoCollector::onAppQuit()
{
    int cacheCount = 0;
    int requestCount = 0;
    qint64 elapsedTotal = 0;
    {
        // The lock covers only the flag and the copies, so the events below are posted without
        // holding the mutex. Setting the flag in the same locked step lets just one of several
        // calls go on to post.
        QMutexLocker lock(&m_mutex);
        if (m_totalsPosted)
            return;
        m_totalsPosted = true;
        cacheCount = m_cacheCount;
        requestCount = m_requestCount;
        elapsedTotal = m_elapsedTotal;
    }
    if (cacheCount > 0)
        post(kEventGetDataTotal, {{QStringLiteral("backend"), m_backend},
                                  {QStringLiteral("count"), number(cacheCount)},
                                  {QStringLiteral("type"), QStringLiteral("fromcache")}});
    // The check also keeps the division below from dividing by zero. The average is a whole
    // number: 3 requests taking 1000 ms in total give 333.
    if (requestCount > 0)
        post(kEventGetDataTotal, {{QStringLiteral("backend"), m_backend},
                                  {QStringLiteral("count"), number(requestCount)},
                                  {QStringLiteral("type"), QStringLiteral("fromrequest")},
                                  {QStringLiteral("avgelapse"), number(elapsedTotal / requestCount)}});
}
