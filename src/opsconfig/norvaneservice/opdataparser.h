#pragma once

#include "opsconfig/norvaneservice/dataprarser.h"

namespace norvaneservice {

// The parser of the service's operation answers and of CDN bodies.
class OpDataParser : public DataPrarser
{
public:
    // Items live this long when the answer gives no usable "max_age_sec".
    static constexpr qint64 kDefaultMaxAgeSeconds = 600;
    // Longer lives are cut to this, so an expiry stays a valid time.
    static constexpr qint64 kMaxAgeLimitSeconds = 10LL * 366 * 24 * 3600;

    bool parse(const QByteArray& body, ResponseResult& out) override;
    void setRequestProperties(const QVariantMap& properties) override;
    const ResponseResult& result() const override { return m_result; }
    QList<OpData> items() const override;

private:
    ResponseResult m_result;
};

} // namespace norvaneservice
