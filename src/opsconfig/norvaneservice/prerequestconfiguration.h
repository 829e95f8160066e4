#pragma once

#include "opsconfig/norvaneservice/opchannelcodeconfigurator.h"

namespace norvaneservice {

// The configuration of the pre-request: another address, a longer timeout.
class PreRequestConfiguration : public OpChannelCodeConfigurator
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 6000;

    PreRequestConfiguration(DataChangeCenter* center, QObject* parent);

    int timeout() override;

protected:
    QString path() const override;
};

} // namespace norvaneservice
