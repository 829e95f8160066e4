#include "testing/hosttesting.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "testing/testvalue.h"

namespace platform {
namespace testing {

namespace {

TestValue<bool>& domainMgrControl()
{
    static TestValue<bool> available{true};
    return available;
}

} // namespace

void setDomainUrl(const QString& key, const QString& url)
{
    auto* app = qobject_cast<KCoreApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Tests set addresses even while they have switched the manager off for the module.
    const bool was = domainMgrAvailable();
    domainMgrControl().set(true);
    if (KDomainMgr* domains = app->getDomainMgr())
        domains->setDomainUrl(key, url);
    domainMgrControl().set(was);
}

void setDomainMgrAvailable(bool available)
{
    domainMgrControl().set(available);
}

bool domainMgrAvailable()
{
    return domainMgrControl().get();
}

void resetHostControls()
{
    domainMgrControl().reset();
}

} // namespace testing
} // namespace platform
