#include "testing/hosttesting.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "testing/platformstore.h"

namespace platform {
namespace testing {

void setDomainUrl(const QString& key, const QString& url)
{
    auto* app = qobject_cast<KCoreApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const QVariant was = PlatformStore::instance().value(PlatformStore::DomainMgrAvailable);
    PlatformStore::instance().set(PlatformStore::DomainMgrAvailable, true);
    if (KDomainMgr* domains = app->getDomainMgr())
        domains->setDomainUrl(key, url);
    if (was.isValid())
        PlatformStore::instance().set(PlatformStore::DomainMgrAvailable, was);
}

void setDomainMgrAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::DomainMgrAvailable, available);
}

} // namespace testing
} // namespace platform
