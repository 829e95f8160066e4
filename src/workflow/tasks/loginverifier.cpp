#include "workflow/tasks/loginverifier.h"

#include "core/logline.h"

#include "host/kcoreapplication.h"
#include "rimdol/accountcallbacktask.h"
#include "rimdol/iaccount.h"
#include "rimdol/kaccountsdkproxy.h"
#include "tuning/moduleknobs.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QMetaType>

namespace {

// After a login the account's privileges follow separately; a step waits this long for them.
constexpr int kPrivilegeWaitMs = 2000;

constexpr int kNoAccountSdkError = -1000;
const char kNoAccountSdkMessage[] = "get account sdk failed";
constexpr int kLoginFailedError = -599;
constexpr int kPrivilegeTimeoutError = -892;
const char kPrivilegeTimeoutMessage[] = "privilege infoready timeout after login success";

const char kCallbackTaskKey[] = "callbackTask";
const char kBizSrcKey[] = "bizSrc";
const char kLoginSrcKey[] = "loginSrc";
const char kResultKey[] = "result";
const char kLoginSucceeded[] = "ok";

rimdol::KAccountSdkProxy* accountSdk()
{
    KCoreApplication* app = KCoreApplication::instance();
    return app ? app->getAccountSDK() : nullptr;
}

bool signedIn(rimdol::KAccountSdkProxy* sdk)
{
    rimdol::IAccount* account = sdk ? sdk->getAccount(QString()) : nullptr;
    return account && account->isLogined();
}

qlx::priv::WorkflowResult resultOf(int result, int errorCode, const QString& message = QString())
{
    qlx::priv::WorkflowResult value;
    value.result = result;
    value.errorCode = errorCode;
    value.message = message;
    return value;
}

void registerCallbackTaskType()
{
    static const bool done = [] {
        qRegisterMetaType<rimdol::AccountCallbackTask>("rimdol::AccountCallbackTask");
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

LoginVerifier::LoginVerifier(QObject* parent)
    : WorkflowTaskBase(parent)
{
    // A child by name, so that whoever holds the task can see whether it waits.
    m_waitTimer.setParent(this);
    m_waitTimer.setObjectName(QStringLiteral("privilegeWait"));
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &LoginVerifier::onPrivilegeWaitTimeout);
}

LoginVerifier::~LoginVerifier() = default;

int LoginVerifier::privilegeWaitMs()
{
    return platform::tuning::loginPrivilegeWaitMs().get().value_or(kPrivilegeWaitMs);
}

bool LoginVerifier::run()
{
    rimdol::KAccountSdkProxy* sdk = accountSdk();
    if (!sdk) {
        errorCode = kNoAccountSdkError;
        errorMessage = QString::fromLatin1(kNoAccountSdkMessage);
        return false;
    }
    m_sdk = sdk;
    if (signedIn(sdk)) {
        report(true, resultOf(0, 0));
        return true;
    }
    connect(sdk, &rimdol::KAccountSdkProxy::privilegeInfoReady, this, &LoginVerifier::onPrivilegeInfoReady,
            Qt::UniqueConnection);

    registerCallbackTaskType();
    // The account service may answer after the workflow has ended and this task is gone.
    QPointer<LoginVerifier> self(this);
    const rimdol::AccountCallbackTask callbackTask = [self](const QVariantMap& result) {
        return self ? self->onLoginCallback(result) : true;
    };
    QVariantMap params{{QLatin1String(kCallbackTaskKey), QVariant::fromValue(callbackTask)}};
    QString line = QStringLiteral("login with params");
    if (const std::shared_ptr<wf::KWorkflowContext> context = this->context().lock()) {
        const qlx::priv::WorkflowParam& request = context->request();
        if (!request.bizSrc.isEmpty()) {
            params.insert(QLatin1String(kBizSrcKey), request.bizSrc);
            line += QStringLiteral(", bizSrc=%1").arg(request.bizSrc);
        }
        if (!request.loginSrc.isEmpty()) {
            params.insert(QLatin1String(kLoginSrcKey), request.loginSrc);
            line += QStringLiteral(", loginSrc=%1").arg(request.loginSrc);
        }
        for (auto it = request.loginParams.cbegin(); it != request.loginParams.cend(); ++it) {
            // Another callback would take the outcome away from this step, which would then wait for ever.
            if (it.key() == QLatin1String(kCallbackTaskKey)) {
                FENDRAL_LOG(Warning, "login parameter callbackTask ignored");
                continue;
            }
            params.insert(it.key(), it.value());
            // Only the name: further parameters may carry account hints or tokens.
            line += QStringLiteral(", %1").arg(it.key());
        }
    }
    FENDRAL_LOG(Info, line);
    sdk->login(params);
    return true;
}

bool LoginVerifier::onLoginCallback(const QVariantMap& result)
{
    if (hasReported())
        return true;
    const QString outcome = result.value(QLatin1String(kResultKey)).toString();
    if (outcome == QLatin1String(kLoginSucceeded)) {
        tryDoCompelte();
        return true;
    }
    const QString message = QStringLiteral("login failed, login result=%1").arg(outcome);
    FENDRAL_LOG(Warning, message);
    report(false, resultOf(-1, kLoginFailedError, message));
    return true;
}

void LoginVerifier::onPrivilegeInfoReady()
{
    // A notice while nobody is signed in (a refresh behind an open login window) proves no login.
    if (hasReported() || !signedIn(m_sdk.data()))
        return;
    m_privilegeReady = true;
    tryDoCompelte();
}

void LoginVerifier::tryDoCompelte()
{
    if (hasReported())
        return;
    if (m_privilegeReady && signedIn(m_sdk.data())) {
        m_waitTimer.stop();
        report(true, resultOf(0, 0));
        return;
    }
    if (m_waitTimer.isActive())
        return;
    m_waitTimer.setInterval(privilegeWaitMs());
    m_waitTimer.start();
}

void LoginVerifier::onPrivilegeWaitTimeout()
{
    m_privilegeReady = true;
    m_waitTimer.stop();
    const QString message = QString::fromLatin1(kPrivilegeTimeoutMessage);
    FENDRAL_LOG(Warning, message);
    report(false, resultOf(-1, kPrivilegeTimeoutError, message));
}
