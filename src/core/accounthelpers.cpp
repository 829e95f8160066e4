#include "core/accounthelpers.h"

#include "core/logline.h"

#include "host/kcoreapplication.h"
#include "qlx/dirs.h"
#include "qlx/kprocess.h"
#include "rimdol/iaccount.h"
#include "rimdol/kaccountsdkproxy.h"
#include "vmolite/kxloggerlite.h"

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

} // namespace

QString currentUserId()
{
    rimdol::IAccount* account = currentAccount();
    if (!account || !account->isLogined())
        return QString();
    return account->userId();
}

bool isCompanyAccount()
{
    rimdol::IAccount* account = currentAccount();
    return account && account->userInfo().isCompanyAccount;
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
    const QString target = QLatin1String(kPageBrowserTarget) + QString::fromLatin1(url.toUtf8().toBase64());
    qlx::brevo::KProcess::StartDetach(qlx::dirs::launchExePath(),
                                      {QLatin1String(kLauncherCommand), target, QLatin1String(kShowToFront)},
                                      QString());
}
