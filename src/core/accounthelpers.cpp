#include "core/accounthelpers.h"

#include "host/kcoreapplication.h"
#include "rimdol/iaccount.h"
#include "rimdol/kaccountsdkproxy.h"

namespace {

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
