#pragma once

#include "opsconfig/norvaneservice/baseconfiguration.h"

namespace norvaneservice {

// The configuration of requests for channel codes.
class OpChannelCodeConfigurator : public BaseConfiguration
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 3000;

    OpChannelCodeConfigurator(DataChangeCenter* center, QObject* parent);

    int timeout() override;

protected:
    QString path() const override;
};

} // namespace norvaneservice
