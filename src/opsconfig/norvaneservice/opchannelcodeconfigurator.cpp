/*
 * Supplies the fixed request path and a 3000 ms timeout for channel code requests, leaving the
 * rest of the configuration to BaseConfiguration.
 */
#include "opsconfig/norvaneservice/opchannelcodeconfigurator.h"

namespace norvaneservice {

namespace {

const char kPath[] = "/hvk/exec/api/market/activity";

} // namespace

OpChannelCodeConfigurator::OpChannelCodeConfigurator(DataChangeCenter* center, QObject* parent)
    : BaseConfiguration(center, parent)
{}

int OpChannelCodeConfigurator::timeout()
{
    return kTimeoutMs;
}

QString OpChannelCodeConfigurator::path() const
{
    return QString::fromLatin1(kPath);
}

} // namespace norvaneservice
