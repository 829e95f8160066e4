#include "host/kcoreapplication.h"

#include "host/kappcommandinterface.h"
#include "host/kappiconloader.h"
#include "host/kappmgr.h"
#include "host/kcloudsvrproxy.h"
#include "host/kdomainmgr.h"
#include "host/kjscore.h"
#include "host/kthreadtiming.h"
#include "qlx/kapptranslators.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"
#include "testing/cloudsvrtesting.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"
#include "testing/plugintesting.h"
#include "testing/strategytesting.h"
#include "vmolite/facades/koperationstrategyproxy.h"

#include <QPointer>

class KCoreApplication::Private
{
public:
    // These pointers do not own: the application deletes the services as its children. A service
    // deleted earlier reads as null here, and its accessor then makes a new one.
    QPointer<rimdol::KAccountSdkProxy> accountSdk;
    QPointer<KDomainMgr> domainMgr;
    QPointer<KCloudSvrProxy> cloudSvrProxy;
    QPointer<KThreadTiming> threadTiming;
    QPointer<qlx::KAppTranslators> translators;
    // Held by value, so it exists from construction and is destroyed with Private.
    KJsCore jsCore;
    QPointer<KOperationStrategyProxy> operationStrategy;
    QPointer<KAppIconLoader> iconLoader;
    QPointer<KAppCommandInterface> commands;
    QPointer<KAppMgr> appMgr;
};

KCoreApplication::KCoreApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , d(std::make_unique<Private>())
{}

// Defined here because unique_ptr needs the complete Private to delete it. Private goes first; the
// child services are deleted later, by the QObject base.
KCoreApplication::~KCoreApplication() = default;

KCoreApplication* KCoreApplication::instance()
{
    if (!platform::testing::applicationAvailable())
        return nullptr;
    // The cast also gives null when the running application object is of another class.
    return qobject_cast<KCoreApplication*>(QCoreApplication::instance());
}

rimdol::KAccountSdkProxy* KCoreApplication::getAccountSDK()
{
    if (!platform::testing::accountSdkAvailable())
        return nullptr;
    if (!d->accountSdk)
        d->accountSdk = new rimdol::KAccountSdkProxy(this);
    return d->accountSdk;
}

KDomainMgr* KCoreApplication::getDomainMgr()
{
    if (!platform::testing::domainMgrAvailable())
        return nullptr;
    if (!d->domainMgr)
        d->domainMgr = new KDomainMgr(this);
    return d->domainMgr;
}

KCloudSvrProxy* KCoreApplication::getCloudSvrProxy()
{
    if (!platform::testing::cloudSvrProxyAvailable())
        return nullptr;
    if (!d->cloudSvrProxy) {
        // The connections belong to this creation branch: made on every call, they would pile up
        // and repeat each notice several times. getAccountSDK may create the account service here,
        // or return null, which leaves the proxy without a source.
        d->cloudSvrProxy = new KCloudSvrProxy(this);
        // The account service's notices, told again to the proxy's listeners.
        if (rimdol::KAccountSdkProxy* sdk = getAccountSDK()) {
            connect(sdk, &rimdol::KAccountSdkProxy::loginInfoChanged, d->cloudSvrProxy.data(),
                    &KCloudSvrProxy::loginStatusChanged);
            connect(sdk, &rimdol::KAccountSdkProxy::userInfoChanged, d->cloudSvrProxy.data(),
                    &KCloudSvrProxy::userInfoChanged);
        }
    }
    return d->cloudSvrProxy;
}

KThreadTiming* KCoreApplication::getThreadTiming()
{
    // No test switch applies here, so the result is never null.
    if (!d->threadTiming)
        d->threadTiming = new KThreadTiming(this);
    return d->threadTiming;
}

qlx::KAppTranslators* KCoreApplication::translator()
{
    if (!platform::testing::translatorsAvailable())
        return nullptr;
    if (!d->translators)
        d->translators = new qlx::KAppTranslators(this);
    return d->translators;
}

KJsCore* KCoreApplication::getJsCore()
{
    return &d->jsCore;
}

KOperationStrategyProxy* KCoreApplication::getOperationStrategyProxy()
{
    if (!platform::testing::operationStrategyAvailable())
        return nullptr;
    if (!d->operationStrategy)
        d->operationStrategy = new KOperationStrategyProxy(this);
    return d->operationStrategy;
}

KAppIconLoader* KCoreApplication::getOnlineIconLoader()
{
    if (!platform::testing::onlineIconLoaderAvailable())
        return nullptr;
    if (!d->iconLoader)
        d->iconLoader = new KAppIconLoader(this);
    return d->iconLoader;
}

KAppCommandInterface* KCoreApplication::getCommandInterface()
{
    if (!platform::testing::commandInterfaceAvailable())
        return nullptr;
    if (!d->commands)
        d->commands = new KAppCommandInterface(this);
    return d->commands;
}

KAppMgr* KCoreApplication::getAppMgr()
{
    if (!platform::testing::appMgrAvailable())
        return nullptr;
    if (!d->appMgr)
        d->appMgr = new KAppMgr(this);
    return d->appMgr;
}

QWidget* KCoreApplication::mainWindow() const
{
    // The window is kept in the shared test state, not in Private, so both accessors must go
    // through it.
    return platform::testing::mainWindow();
}

void KCoreApplication::setMainWindow(QWidget* window)
{
    platform::testing::setMainWindow(window);
}
