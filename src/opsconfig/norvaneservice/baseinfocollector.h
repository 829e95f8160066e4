#pragma once

#include "opsconfig/norvaneservice/infocollector.h"

#include <QObject>

#include <memory>

namespace norvaneservice {

class BaseInfoCollectorPrivate;

// Posts each answer as a usage event and, when it ends, the count and average
// duration of each kind of answer it saw.
class BaseInfoCollector : public QObject, public InfoCollector
{
    Q_OBJECT

public:
    explicit BaseInfoCollector(QObject* parent = nullptr);
    ~BaseInfoCollector() override;

    void memoryCacheHit(const QString& codes, qint64 elapsed) override;
    void dbCacheHit(const QString& codes, qint64 elapsed) override;
    void networkResult(const QString& codes, int responseCode, qint64 elapsed) override;
    void requestError(const QString& codes, qint64 elapsed, int result, int httpStatus) override;
    void mergedRequest(const QString& codes, qint64 elapsed, qint64 requestElapsed, int result) override;

private:
    std::unique_ptr<BaseInfoCollectorPrivate> d;
};

} // namespace norvaneservice
