#pragma once

#include <QString>

namespace norvaneservice {

// Receives how each request of a service configuration was answered.
// `codes` are the requested channel codes joined with ",".
class InfoCollector
{
public:
    virtual ~InfoCollector() = default;

    virtual void memoryCacheHit(const QString& codes, qint64 elapsed) = 0;
    virtual void dbCacheHit(const QString& codes, qint64 elapsed) = 0;
    virtual void networkResult(const QString& codes, int responseCode, qint64 elapsed) = 0;
    virtual void requestError(const QString& codes, qint64 elapsed, int result, int httpStatus) = 0;
    virtual void mergedRequest(const QString& codes, qint64 elapsed, qint64 requestElapsed, int result) = 0;
};

} // namespace norvaneservice
