#include "testing/accounttesting.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct AccountControls
{
    tuning::Knob<bool> sdkAvailable{true};
    tuning::Knob<bool> serviceAvailable{true};
    tuning::Knob<bool> signerAvailable{true};
    tuning::Knob<bool> cookiesAvailable{true};
    tuning::Knob<bool> signSucceeds{true};
    tuning::Knob<std::optional<QList<QNetworkCookie>>> cookies;
};

AccountControls& controls()
{
    static AccountControls values;
    return values;
}

} // namespace

rimdol::KAccountSdkProxy* accountSdk()
{
    // Null both without an application object and with one of another class; the setters below
    // then do nothing.
    KCoreApplication* app = qobject_cast<KCoreApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    // Tests reach the service even while they have switched it off for the module.
    const bool was = accountSdkAvailable();
    // Switched on for this one lookup and then put back: a test that had set false still reads
    // false afterwards.
    controls().sdkAvailable.set(true);
    rimdol::KAccountSdkProxy* proxy = app->getAccountSDK();
    controls().sdkAvailable.set(was);
    return proxy;
}

void setSignedInUser(const QString& userId, const QString& nickName, bool company, const QString& avatarFile)
{
    if (rimdol::KAccountSdkProxy* proxy = accountSdk()) {
        // An empty id signs out, and the other arguments are ignored.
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
    controls().sdkAvailable.set(available);
}

bool accountSdkAvailable()
{
    return controls().sdkAvailable.get();
}

void setAccountServiceAvailable(bool available)
{
    controls().serviceAvailable.set(available);
}

bool accountServiceAvailable()
{
    return controls().serviceAvailable.get();
}

void setAccountSignerAvailable(bool available)
{
    controls().signerAvailable.set(available);
}

bool accountSignerAvailable()
{
    return controls().signerAvailable.get();
}

void setAccountCookiesAvailable(bool available)
{
    controls().cookiesAvailable.set(available);
}

bool accountCookiesAvailable()
{
    return controls().cookiesAvailable.get();
}

void setAccountSignSucceeds(bool succeeds)
{
    controls().signSucceeds.set(succeeds);
}

bool accountSignSucceeds()
{
    return controls().signSucceeds.get();
}

void setAccountCookies(const QList<QNetworkCookie>& cookies)
{
    controls().cookies.set(cookies);
}

void resetAccountCookies()
{
    controls().cookies.reset();
}

std::optional<QList<QNetworkCookie>> accountCookies()
{
    return controls().cookies.get();
}

} // namespace testing
} // namespace platform
