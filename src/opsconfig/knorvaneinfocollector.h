#pragma once

#include "ambrel/norvanerequestinfo.h"

#include <QMutex>
#include <QObject>
#include <QString>

// Usage events of the older client and its answer counters.
class KNorvaneInfoCollector : public QObject
{
    Q_OBJECT

public:
    explicit KNorvaneInfoCollector(QObject* parent = nullptr);
    ~KNorvaneInfoCollector() override;

    // Counters, changed only under the collector's mutex.
    void addCacheHit();
    void addRequest(qint64 elapsedMs);
    int cacheCount() const;
    int requestCount() const;
    qint64 elapsedTotal() const;
    QString backend() const;

    // A record was read from the settings into memory.
    void postLocalCacheResult(const QString& code, qint64 elapsedMs);
    // One channel of a parsed reply; respCode is the reply's "code".
    void postRequestResult(const QString& code, qint64 elapsedMs, const QString& respCode,
                           const QString& mkKey);
    // A failed attempt; httpStatus is 0 when no answer came.
    void postRequestError(const NorVaneRequestInfo& request, int error, qint64 elapsedMs,
                          const QString& httpStatus);
    // A request was merged into one in flight.
    void postPendingHit(const QString& code);
    // A merged request was answered with `status` after waiting `waitedMs`.
    void postPendingResult(const QString& code, qint64 waitedMs, qint64 requestElapsedMs,
                           NorVaneStatus status);

public Q_SLOTS:
    // The application quits: the totals of the process, once; the counters stay.
    void onAppQuit();

private:
    mutable QMutex m_mutex;
    int m_cacheCount = 0;
    int m_requestCount = 0;
    qint64 m_elapsedTotal = 0;
    const QString m_backend;
    bool m_totalsPosted = false;
};
