#include "host/kcoreapplication.h"

#include "host/kdomainmgr.h"
#include "host/kthreadtiming.h"
#include "qlx/kapptranslators.h"
#include "host/kjscore.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/platformstore.h"

#include <QPointer>

using platform::testing::PlatformStore;

class KCoreApplication::Private
{
public:
    QPointer<rimdol::KAccountSdkProxy> accountSdk;
    QPointer<KDomainMgr> domainMgr;
    QPointer<KThreadTiming> threadTiming;
    QPointer<qlx::KAppTranslators> translators;
    KJsCore jsCore;
};

KCoreApplication::KCoreApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , d(std::make_unique<Private>())
{}

KCoreApplication::~KCoreApplication() = default;

KCoreApplication* KCoreApplication::instance()
{
    if (!PlatformStore::instance().value(PlatformStore::ApplicationAvailable, true).toBool())
        return nullptr;
    return qobject_cast<KCoreApplication*>(QCoreApplication::instance());
}

rimdol::KAccountSdkProxy* KCoreApplication::getAccountSDK()
{
    if (!PlatformStore::instance().value(PlatformStore::AccountSdkAvailable, true).toBool())
        return nullptr;
    if (!d->accountSdk)
        d->accountSdk = new rimdol::KAccountSdkProxy(this);
    return d->accountSdk;
}

KDomainMgr* KCoreApplication::getDomainMgr()
{
    if (!PlatformStore::instance().value(PlatformStore::DomainMgrAvailable, true).toBool())
        return nullptr;
    if (!d->domainMgr)
        d->domainMgr = new KDomainMgr(this);
    return d->domainMgr;
}

KThreadTiming* KCoreApplication::getThreadTiming()
{
    if (!d->threadTiming)
        d->threadTiming = new KThreadTiming(this);
    return d->threadTiming;
}

qlx::KAppTranslators* KCoreApplication::translator()
{
    if (!PlatformStore::instance().value(PlatformStore::TranslatorsAvailable, true).toBool())
        return nullptr;
    if (!d->translators)
        d->translators = new qlx::KAppTranslators(this);
    return d->translators;
}

KJsCore* KCoreApplication::getJsCore()
{
    return &d->jsCore;
}
