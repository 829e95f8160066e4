#include "host/kcloudsvrproxy.h"
#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "support/ambreltest.h"
#include "testing/accounttesting.h"
#include "testing/cloudsvrtesting.h"

#include <QSignalSpy>

#include <memory>

namespace {

// The slots are registered as SLOT() strings, which Qt looks up in the meta-object. That needs
// Q_OBJECT here and the moc include at the end of the file.
class NoticeCounter : public QObject
{
    Q_OBJECT

public:
    int login = 0;
    int user = 0;

public Q_SLOTS:
    void onLogin() { ++login; }
    void onUser() { ++user; }
};

} // namespace

class AccountNotices : public testsupport::AmbrelTest
{
};

TEST_F(AccountNotices, RegistrationsAreKeptPerNameAndReceiver)
{
    rimdol::KAccountSdkProxy* sdk = platform::testing::accountSdk();
    NoticeCounter first;
    NoticeCounter second;
    const QString name = QStringLiteral("splitcolumns_avatar");
    EXPECT_TRUE(sdk->connectToLoginInfoChanged(name, &first, SLOT(onLogin())));
    EXPECT_TRUE(sdk->connectToLoginInfoChanged(name, &second, SLOT(onLogin())));
    EXPECT_TRUE(sdk->connectToLoginInfoChanged(name, &first, SLOT(onLogin()))); // replaces, no double call
    EXPECT_TRUE(sdk->connectToUserInfoChanged(name, &first, SLOT(onUser())));
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    EXPECT_EQ(first.login, 1);
    EXPECT_EQ(second.login, 1);
    EXPECT_EQ(first.user, 1);

    {
        // Destroyed at the end of this block while still registered, so the next notice meets an
        // entry whose receiver has gone.
        auto gone = std::make_unique<NoticeCounter>();
        sdk->connectToLoginInfoChanged(name, gone.get(), SLOT(onLogin()));
    }
    platform::testing::setSignedInUser(QString()); // a receiver that went is never called
    EXPECT_EQ(first.login, 2);
    EXPECT_EQ(second.login, 2);
    EXPECT_FALSE(sdk->connectToLoginInfoChanged(name, nullptr, SLOT(onLogin())));
}

TEST_F(AccountNotices, CloudProxyRepeatsTheAccountNotices)
{
    KCloudSvrProxy* cloud = KCoreApplication::instance()->getCloudSvrProxy();
    ASSERT_NE(cloud, nullptr);
    QSignalSpy login(cloud, &KCloudSvrProxy::loginStatusChanged);
    QSignalSpy user(cloud, &KCloudSvrProxy::userInfoChanged);
    platform::testing::setSignedInUser(QStringLiteral("u1"), QStringLiteral("Nick"));
    // Signing in gave one login and one user notice; changing the user's details adds a user
    // notice only, hence 1 and 2.
    platform::testing::accountSdk()->changeUserInfo(QStringLiteral("Other"), QString());
    EXPECT_EQ(login.count(), 1);
    EXPECT_EQ(user.count(), 2);
    platform::testing::setCloudSvrProxyAvailable(false);
    EXPECT_EQ(KCoreApplication::instance()->getCloudSvrProxy(), nullptr);
}

#include "accountnotices_test.moc"
