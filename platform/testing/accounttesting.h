#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <optional>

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
bool accountSdkAvailable();
void setAccountServiceAvailable(bool available);
bool accountServiceAvailable();
void setAccountSignerAvailable(bool available);
bool accountSignerAvailable();
void setAccountCookiesAvailable(bool available);
bool accountCookiesAvailable();
void setAccountSignSucceeds(bool succeeds);
bool accountSignSucceeds();
// Fixed cookies for every address (an empty list: none); resetAccountCookies goes back to the
// signed-in user's session cookie.
void setAccountCookies(const QList<QNetworkCookie>& cookies);
void resetAccountCookies();
std::optional<QList<QNetworkCookie>> accountCookies();

} // namespace testing
} // namespace platform
