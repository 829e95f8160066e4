#include "testing/accounttesting.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/platformstore.h"

namespace platform {
namespace testing {

namespace {

rimdol::KAccountSdkProxy* proxyEvenIfSwitchedOff()
{
    KCoreApplication* app = qobject_cast<KCoreApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    const QVariant was = PlatformStore::instance().value(PlatformStore::AccountSdkAvailable);
    PlatformStore::instance().set(PlatformStore::AccountSdkAvailable, true);
    rimdol::KAccountSdkProxy* proxy = app->getAccountSDK();
    if (was.isValid())
        PlatformStore::instance().set(PlatformStore::AccountSdkAvailable, was);
    return proxy;
}

} // namespace

rimdol::KAccountSdkProxy* accountSdk()
{
    return proxyEvenIfSwitchedOff();
}

void setSignedInUser(const QString& userId, const QString& nickName, bool company, const QString& avatarFile)
{
    if (rimdol::KAccountSdkProxy* proxy = accountSdk()) {
        if (userId.isEmpty())
            proxy->signOut();
        else
            proxy->signIn(userId, nickName, company, avatarFile);
    }
}

void setSignedInButNotLogined(const QString& userId)
{
    if (rimdol::KAccountSdkProxy* proxy = accountSdk())
        proxy->setKnownUserNotLogined(userId);
}

void setAccountSdkAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::AccountSdkAvailable, available);
}

void setAccountServiceAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::AccountServiceAvailable, available);
}

void setAccountSignerAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::AccountSignerAvailable, available);
}

void setAccountCookiesAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::AccountCookiesAvailable, available);
}

void setAccountSignSucceeds(bool succeeds)
{
    PlatformStore::instance().set(PlatformStore::AccountSignSucceeds, succeeds);
}

void setAccountCookies(const QList<QNetworkCookie>& cookies)
{
    PlatformStore::instance().set(PlatformStore::AccountCookies, QVariant::fromValue(cookies));
}

void resetAccountCookies()
{
    PlatformStore::instance().reset(PlatformStore::AccountCookies);
}

} // namespace testing
} // namespace platform
