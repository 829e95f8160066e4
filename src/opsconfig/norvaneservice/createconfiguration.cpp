#include "opsconfig/norvaneservice/createconfiguration.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"
#include "opsconfig/norvaneservice/datachangecenter.h"
#include "opsconfig/norvaneservice/opchannelcodeconfigurator.h"
#include "opsconfig/norvaneservice/prerequestconfiguration.h"

#include <QObject>

namespace norvaneservice {

const char kPreRequestCode[] = "preqeust";

namespace {

// Each service owns its configurations, so a service made again after the
// first one ended never reaches a configuration (or database) that died with it.
template <typename Kind> Kind* ownConfiguration(QObject* parent)
{
    const QList<OpChannelCodeConfigurator*> own =
        parent->findChildren<OpChannelCodeConfigurator*>(QString(), Qt::FindDirectChildrenOnly);
    for (OpChannelCodeConfigurator* configuration : own) {
        // The exact kind: the pre-request's derives from the channel codes' one.
        if (configuration->metaObject() == &Kind::staticMetaObject)
            return static_cast<Kind*>(configuration);
    }
    auto* center = parent->findChild<DataChangeCenter*>(QString(), Qt::FindDirectChildrenOnly);
    return new Kind(center, parent);
}

} // namespace

Configuration* CreateConfiguration(QObject* parent, const QStringList& codes)
{
    if (!parent) {
        NORVANE_LOG_ERROR(L"no service to own the configuration");
        return nullptr;
    }
    if (codes.contains(QLatin1String(kPreRequestCode)))
        return ownConfiguration<PreRequestConfiguration>(parent);
    return ownConfiguration<OpChannelCodeConfigurator>(parent);
}

} // namespace norvaneservice
