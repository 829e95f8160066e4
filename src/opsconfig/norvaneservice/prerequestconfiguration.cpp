/*
 * Overrides two settings of the channel code configurator for the pre-request, the path and the
 * timeout of 6000 ms, and inherits the rest.
 */
#include "opsconfig/norvaneservice/prerequestconfiguration.h"

namespace norvaneservice {

namespace {

const char kPath[] = "/hvk/exec/api/fetch";

} // namespace

PreRequestConfiguration::PreRequestConfiguration(DataChangeCenter* center, QObject* parent)
    : OpChannelCodeConfigurator(center, parent)
{}

int PreRequestConfiguration::timeout()
{
    return kTimeoutMs;
}

QString PreRequestConfiguration::path() const
{
    return QString::fromLatin1(kPath);
}

} // namespace norvaneservice
