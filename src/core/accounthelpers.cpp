#include "core/accounthelpers.h"

#include "core/logline.h"

#include "host/kcoreapplication.h"
#include "qlx/dirs.h"
#include "qlx/kprocess.h"
#include "rimdol/iaccount.h"
#include "rimdol/iaccountservice.h"
#include "rimdol/icookieprovider.h"
#include "rimdol/irequestsigner.h"
#include "rimdol/kaccountsdkproxy.h"
#include "solvix/inetworkrequest.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QHostAddress>
#include <QUrl>

namespace {

const char kPageBrowserTarget[] = "plugin://pageBrowser?";
const char kLauncherCommand[] = "/kestrune";
const char kShowToFront[] = "/:showtofront";

rimdol::IAccount* currentAccount()
{
    KCoreApplication* app = KCoreApplication::instance();
    if (!app)
        return nullptr;
    rimdol::KAccountSdkProxy* sdk = app->getAccountSDK();
    return sdk ? sdk->getAccount(QString()) : nullptr;
}

rimdol::IAccountService* accountService()
{
    KCoreApplication* app = KCoreApplication::instance();
    if (!app)
        return nullptr;
    rimdol::KAccountSdkProxy* sdk = app->getAccountSDK();
    return sdk ? sdk->getAccountService() : nullptr;
}

// Signing headers and session cookies must not travel in the clear; the local
// machine is allowed for development servers and tests.
bool mayCarryCredentials(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString currentUserId()
{
    rimdol::IAccount* account = currentAccount();
    if (!account || !account->isLogined())
        return QString();
    return account->userId();
}

// Does not ask whether the account is logged in, unlike currentUserId().
bool isCompanyAccount()
{
    rimdol::IAccount* account = currentAccount();
    return account && account->userInfo().isCompanyAccount;
}

bool attachAccountAuthInfo(INetworkRequest* request, const QString& method, const QUrl& url)
{
    if (!request)
        return false;
    if (!mayCarryCredentials(url)) {
        // User info, query and fragment are cut off, since they can hold secrets that do not
        // belong in a log.
        AMBREL_LOG(Warning, "not signed: credentials go only to https addresses")
            .addPair("url", url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
        return false;
    }
    rimdol::IAccountService* service = accountService();
    if (!service)
        return false;
    rimdol::IRequestSigner* signer = service->signer();
    rimdol::ICookieProvider* cookieProvider = service->cookies();
    if (!signer || !cookieProvider)
        return false;

    // Headers and cookies are collected in locals, so a failure on the way leaves the request as
    // it was. Having no cookies for the address counts as a failure too.
    QVariantMap headers;
    if (!signer->sign(headers, method, url))
        return false;
    QList<QNetworkCookie> cookies;
    cookieProvider->cookiesForUrl(cookies, url);
    if (cookies.isEmpty())
        return false;
    request->setCookies(cookies);
    request->addHeaders(headers);
    return true;
}

void openUrlInPageBrowser(const QString& url)
{
    // Addresses come from remote configurations and web pages: only web
    // addresses reach the page browser. The address itself is not logged.
    if (!qlx::brevo::KProcess::checkUrl(url)) {
        AMBREL_LOG(Warning, "Refused to open a non-web address in the page browser!")
            .addPair("scheme", QUrl(url).scheme());
        return;
    }
    // Base64 hides the address's own "?" and "&", which could otherwise be read as part of the
    // plugin address.
    const QString target = QLatin1String(kPageBrowserTarget) + QString::fromLatin1(url.toUtf8().toBase64());
    qlx::brevo::KProcess::StartDetach(qlx::dirs::launchExePath(),
                                      {QLatin1String(kLauncherCommand), target, QLatin1String(kShowToFront)},
                                      QString());
}
