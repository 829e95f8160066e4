#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>

namespace rimdol {
class KAccountSdkProxy;
}

namespace platform {
namespace testing {

// The application's account service (created on first use); null without application.
rimdol::KAccountSdkProxy* accountSdk();

// Signs a user in (or, with an empty id, out) and emits the notifications.
void setSignedInUser(const QString& userId, const QString& nickName = QString(), bool company = false,
                     const QString& avatarFile = QString());
// A user known to the account but not logged in.
void setSignedInButNotLogined(const QString& userId);

// Switch the pieces off to test the "missing" paths; all are on by default.
void setAccountSdkAvailable(bool available);
void setAccountServiceAvailable(bool available);
void setAccountSignerAvailable(bool available);
void setAccountCookiesAvailable(bool available);
void setAccountSignSucceeds(bool succeeds);
// Fixed cookies for every address (an empty list: none); resetAccountCookies goes back.
void setAccountCookies(const QList<QNetworkCookie>& cookies);
void resetAccountCookies();

} // namespace testing
} // namespace platform
