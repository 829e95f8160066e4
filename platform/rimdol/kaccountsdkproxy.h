#pragma once

#include "rimdol/privilegechangeinfo.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace rimdol {

class IAccount;
class IAccountService;

// The host's account service: the signed-in account, request signing and
// the login, user and privilege notifications.
class KAccountSdkProxy : public QObject
{
    Q_OBJECT

public:
    explicit KAccountSdkProxy(QObject* parent = nullptr);
    ~KAccountSdkProxy() override;

    // An empty name is the current account; null when nobody is signed in.
    IAccount* getAccount(const QString& name);
    IAccountService* getAccountService();

    // Records the request; under a login-window play (platform::testing) the window answers it.
    bool login(const QVariantMap& params);
    bool logout(const QVariantMap& params);

    // Registers `receiver`'s `slot` (a SLOT() signature) under `name`. A second
    // registration of the same name and receiver replaces the first; two
    // receivers under one name both stay registered.
    bool connectToLoginInfoChanged(const QString& name, const QObject* receiver, const char* slot);
    bool connectToUserInfoChanged(const QString& name, const QObject* receiver, const char* slot);

    // What the host's login window would do (used by the sample host and tests).
    void signIn(const QString& userId, const QString& nickName = QString(), bool company = false,
                const QString& avatarFile = QString());
    void signOut();
    // An account that exists but is not logged in (a lapsed session).
    void setKnownUserNotLogined(const QString& userId);
    void changeUserInfo(const QString& nickName, const QString& avatarFile);
    void changePrivileges(const QList<PrivilegeChangeInfo>& before, const QList<PrivilegeChangeInfo>& after);

    QList<QVariantMap> loginRequests() const;
    QList<QVariantMap> logoutRequests() const;

Q_SIGNALS:
    void privilegeInfoChangedWithDetail(const QList<rimdol::PrivilegeChangeInfo>& before,
                                        const QList<rimdol::PrivilegeChangeInfo>& after);
    void privilegeInfoReady();

    // Emitted to the receivers registered by name.
    void loginInfoChanged();
    void userInfoChanged();

    // A login was asked for (what the host's login window would open on).
    void loginRequested(const QVariantMap& params);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace rimdol
