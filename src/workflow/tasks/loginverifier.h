#pragma once

#include "workflow/tasks/workflowtaskbase.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace rimdol {
class KAccountSdkProxy;
}

// Node task "loginverify": succeeds once a user is signed in and the account's
// privilege information is ready, asking the account service for a login when
// nobody is signed in and waiting a while for that information after it.
class LoginVerifier : public WorkflowTaskBase
{
    Q_OBJECT

public:
    explicit LoginVerifier(QObject* parent = nullptr);
    ~LoginVerifier() override;

    // False, with -1000, when the host has no account service.
    bool run() override;

    // How long the privilege information may take after a successful login.
    static int privilegeWaitMs();

public Q_SLOTS:
    // The login's outcome; "result" is "ok" on success. Always true.
    bool onLoginCallback(const QVariantMap& result);
    void onPrivilegeInfoReady();

private:
    void tryDoCompelte();
    void onPrivilegeWaitTimeout();

    bool m_privilegeReady = false;
    QTimer m_waitTimer;
    QPointer<rimdol::KAccountSdkProxy> m_sdk;
};
