#pragma once

#include <QString>

#include <optional>

// Test controls of the host's login window, which the account service opens for KAccountSdkProxy::login.
namespace platform {
namespace testing {

// What the login window does once a login is asked for: on a later turn it signs `userId` in (only for
// the outcome "ok"), calls the request's "callbackTask" once with {"result": outcome}, and then emits
// privilegeInfoReady after `privilegeReadyMs` (never when negative).
struct LoginWindowPlay
{
    QString userId = QStringLiteral("ambrel-user");
    QString outcome = QStringLiteral("ok");
    int privilegeReadyMs = 0;
};

// Without a play (the default) a login is only recorded.
void setLoginWindowPlay(const LoginWindowPlay& play);
std::optional<LoginWindowPlay> loginWindowPlay();

} // namespace testing
} // namespace platform
