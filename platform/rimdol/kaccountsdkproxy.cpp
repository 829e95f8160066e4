/*
 * Plays the account service from memory. One Private object holds the user record, the login flag
 * and the recorded requests, and is itself the account, the service, the signer and the cookie
 * provider. The getters hand out that same object under different interfaces, or null when a
 * testing control switches one off, so these pointers live no longer than the proxy. Methods such
 * as signIn and signOut update the record before they emit, so directly connected receivers
 * already read the new values.
 */
#include "rimdol/kaccountsdkproxy.h"

#include "rimdol/accountcallbacktask.h"
#include "rimdol/iaccount.h"
#include "rimdol/iaccountservice.h"
#include "rimdol/icookieprovider.h"
#include "rimdol/irequestsigner.h"
#include "testing/accounttesting.h"
#include "testing/loginwindowtesting.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QMetaMethod>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace rimdol {

namespace {

const char kSessionCookie[] = "ambrel_session";
const char kCallbackTaskKey[] = "callbackTask";
const char kResultKey[] = "result";
const char kLoginSucceeded[] = "ok";

// Registrations by name and receiver.
using RegistrationTable = QMap<QPair<QString, const QObject*>, QMetaObject::Connection>;

} // namespace

class KAccountSdkProxy::Private : public IAccount,
                                  public IAccountService,
                                  public IRequestSigner,
                                  public ICookieProvider
{
public:
    UserInfo info;
    bool logined = false;
    // Random for each proxy but fixed for its life: signatures and session cookies differ between
    // proxies, while one user keeps the same cookie value across sign-ins.
    QByteArray signKey = QUuid::createUuid().toByteArray();
    // One table per signal, so the same name and receiver can be registered for both without one
    // replacing the other.
    RegistrationTable loginReceivers;
    RegistrationTable userReceivers;
    QList<QVariantMap> loginRequests;
    QList<QVariantMap> logoutRequests;

    UserInfo userInfo() const override { return info; }
    bool isLogined() const override { return logined; }
    QString userId() const override { return info.userId; }

    IRequestSigner* signer() override { return platform::testing::accountSignerAvailable() ? this : nullptr; }
    ICookieProvider* cookies() override
    {
        return platform::testing::accountCookiesAvailable() ? this : nullptr;
    }

    bool sign(QVariantMap& headers, const QString& method, const QUrl& url) override
    {
        // A refused signature leaves the headers untouched.
        if (!platform::testing::accountSignSucceeds())
            return false;
        const QString date = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date);
        // The signed text is method, address and date, one per line. The same date string goes
        // into X-Auth-Date, since the signature can only be recomputed with it.
        const QByteArray message =
            (method + QLatin1Char('\n') + url.toString() + QLatin1Char('\n') + date).toUtf8();
        headers.insert(QStringLiteral("X-Auth-Date"), date);
        headers.insert(
            QStringLiteral("X-Auth-Signature"),
            QString::fromLatin1(
                QMessageAuthenticationCode::hash(message, signKey, QCryptographicHash::Sha256).toHex()));
        return true;
    }

    void cookiesForUrl(QList<QNetworkCookie>& list, const QUrl& url) override
    {
        // A scripted list replaces what the caller passed in, even when it is empty and whether or
        // not anyone is logged in. The session cookie below is appended instead.
        if (const std::optional<QList<QNetworkCookie>> scripted = platform::testing::accountCookies()) {
            list = *scripted;
            return;
        }
        if (!logined || info.userId.isEmpty())
            return;
        QNetworkCookie session(
            kSessionCookie,
            QCryptographicHash::hash(signKey + info.userId.toUtf8(), QCryptographicHash::Sha256).toHex());
        session.setDomain(url.host());
        list.append(session);
    }

    bool registerReceiver(KAccountSdkProxy* proxy, RegistrationTable& table, const char* signal,
                          const QString& name, const QObject* receiver, const char* slot)
    {
        if (!receiver || !slot)
            return false;
        // Receivers that went are disconnected already; forget them.
        for (auto it = table.begin(); it != table.end();)
            it = *it ? std::next(it) : table.erase(it);
        // For an unknown pair, take gives an empty connection and the disconnect does nothing.
        // Dropping the old connection before making the new one keeps a receiver from being called
        // twice per signal.
        QObject::disconnect(table.take(qMakePair(name, receiver)));
        const QMetaObject::Connection connection = QObject::connect(proxy, signal, receiver, slot);
        if (!connection)
            return false;
        table.insert(qMakePair(name, receiver), connection);
        return true;
    }
};

KAccountSdkProxy::KAccountSdkProxy(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // The list is a signal argument, and queued connections can only carry registered types.
    qRegisterMetaType<QList<rimdol::PrivilegeChangeInfo>>();
    qRegisterMetaType<rimdol::AccountCallbackTask>("rimdol::AccountCallbackTask");
}

KAccountSdkProxy::~KAccountSdkProxy() = default;

IAccount* KAccountSdkProxy::getAccount(const QString& name)
{
    // The test is on the user id, not on the login flag: a known user with a lapsed session still
    // gets an account, whose isLogined() is false.
    if (!name.isEmpty() || d->info.userId.isEmpty())
        return nullptr;
    return d.get();
}

IAccountService* KAccountSdkProxy::getAccountService()
{
    return platform::testing::accountServiceAvailable() ? d.get() : nullptr;
}

bool KAccountSdkProxy::login(const QVariantMap& params)
{
    // Recorded and announced before the play is looked up, so both happen even when no window
    // answers. The returned true says nothing about the outcome, which only the task receives.
    d->loginRequests.append(params);
    Q_EMIT loginRequested(params);
    const std::optional<platform::testing::LoginWindowPlay> play = platform::testing::loginWindowPlay();
    if (!play)
        return true;
    // Without a task in the parameters this is an empty function, which is checked before the
    // call.
    const AccountCallbackTask task =
        params.value(QLatin1String(kCallbackTaskKey)).value<AccountCallbackTask>();
    QPointer<KAccountSdkProxy> self(this);
    // The zero timer lets login return before the outcome arrives. With the proxy as context, the
    // timer does not fire once the proxy is gone.
    QTimer::singleShot(0, this, [self, task, play = *play]() {
        const bool signedIn = play.outcome == QLatin1String(kLoginSucceeded);
        // Signing in comes first so that the task already finds the new account.
        if (signedIn)
            self->signIn(play.userId);
        if (task)
            task(QVariantMap{{QLatin1String(kResultKey), play.outcome}});
        // The task may have destroyed the proxy, hence the guarded pointer. A negative delay means
        // no privilege signal; 200 sends it about 200 ms after the task returned.
        if (!self || !signedIn || play.privilegeReadyMs < 0)
            return;
        QTimer::singleShot(play.privilegeReadyMs, self.data(),
                           [self]() { Q_EMIT self->privilegeInfoReady(); });
    });
    return true;
}

bool KAccountSdkProxy::logout(const QVariantMap& params)
{
    // Only recorded: the user stays signed in until signOut is called.
    d->logoutRequests.append(params);
    return true;
}

bool KAccountSdkProxy::connectToLoginInfoChanged(const QString& name, const QObject* receiver,
                                                 const char* slot)
{
    return d->registerReceiver(this, d->loginReceivers, SIGNAL(loginInfoChanged()), name, receiver, slot);
}

bool KAccountSdkProxy::connectToUserInfoChanged(const QString& name, const QObject* receiver,
                                                const char* slot)
{
    return d->registerReceiver(this, d->userReceivers, SIGNAL(userInfoChanged()), name, receiver, slot);
}

void KAccountSdkProxy::signIn(const QString& userId, const QString& nickName, bool company,
                              const QString& avatarFile)
{
    d->info = UserInfo{userId, nickName, avatarFile, company};
    // An empty id clears the login flag, so getAccount then answers null.
    d->logined = !userId.isEmpty();
    Q_EMIT loginInfoChanged();
    Q_EMIT userInfoChanged();
}

void KAccountSdkProxy::signOut()
{
    d->info = UserInfo();
    d->logined = false;
    Q_EMIT loginInfoChanged();
    Q_EMIT userInfoChanged();
}

// Keeps the id with the login flag off: getAccount still answers, but cookiesForUrl adds no
// session cookie.
void KAccountSdkProxy::setKnownUserNotLogined(const QString& userId)
{
    d->info = UserInfo{userId, QString(), QString(), false};
    d->logined = false;
    Q_EMIT loginInfoChanged();
    Q_EMIT userInfoChanged();
}

void KAccountSdkProxy::changeUserInfo(const QString& nickName, const QString& avatarFile)
{
    d->info.nickName = nickName;
    d->info.avatarFile = avatarFile;
    // The login state is unchanged, so loginInfoChanged is not emitted.
    Q_EMIT userInfoChanged();
}

void KAccountSdkProxy::changePrivileges(const QList<PrivilegeChangeInfo>& before,
                                        const QList<PrivilegeChangeInfo>& after)
{
    // Neither list is stored; receivers get the details first and the ready signal after them.
    Q_EMIT privilegeInfoChangedWithDetail(before, after);
    Q_EMIT privilegeInfoReady();
}

QList<QVariantMap> KAccountSdkProxy::loginRequests() const
{
    return d->loginRequests;
}

QList<QVariantMap> KAccountSdkProxy::logoutRequests() const
{
    return d->logoutRequests;
}

} // namespace rimdol
