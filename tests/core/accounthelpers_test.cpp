#include "core/accounthelpers.h"

#include "support/ambreltest.h"

#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"
#include "testing/platformstate.h"

#include <QSignalSpy>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

class AccountHelpers : public AmbrelTest
{
};

TEST_F(AccountHelpers, SignedInUserIsCurrent)
{
    pt::setSignedInUser(QStringLiteral("u-1"), QStringLiteral("Nick"), true);
    EXPECT_EQ(currentUserId(), QStringLiteral("u-1"));
    EXPECT_TRUE(isCompanyAccount());
}

TEST_F(AccountHelpers, AccountThatIsNotLoggedInGivesEmptyId)
{
    // An account object exists here but is not logged in, so its id must not leak out as the
    // current user's.
    pt::setSignedInButNotLogined(QStringLiteral("u-2"));
    EXPECT_TRUE(currentUserId().isEmpty());
    EXPECT_FALSE(isCompanyAccount());
}

TEST_F(AccountHelpers, MissingPiecesReadAsNobodySignedIn)
{
    // The user stays set while the SDK and then the application are withdrawn, so the later return
    // of "u-3" shows that the helpers keep no stale answer.
    pt::setSignedInUser(QStringLiteral("u-3"), QString(), true);
    pt::setAccountSdkAvailable(false);
    EXPECT_TRUE(currentUserId().isEmpty());
    EXPECT_FALSE(isCompanyAccount());
    pt::setAccountSdkAvailable(true);
    pt::setApplicationAvailable(false);
    EXPECT_TRUE(currentUserId().isEmpty());
    pt::setApplicationAvailable(true);
    EXPECT_EQ(currentUserId(), QStringLiteral("u-3"));
    pt::setSignedInUser(QString());
    EXPECT_TRUE(currentUserId().isEmpty());
}

// Counts slot calls by kind. Its Q_OBJECT in a source file is why the generated .moc is included
// at the end.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int logins = 0;
    int users = 0;
public Q_SLOTS:
    void onLogin() { ++logins; }
    void onUser() { ++users; }
};

TEST_F(AccountHelpers, RegistrationByNameReplacesAndFollowsChanges)
{
    rimdol::KAccountSdkProxy* sdk = pt::accountSdk();
    ASSERT_NE(sdk, nullptr);
    Receiver receiver;
    EXPECT_TRUE(sdk->connectToLoginInfoChanged(QStringLiteral("a"), &receiver, SLOT(onLogin())));
    // The same name a second time replaces the first registration; a login count of 1 below, not
    // 2, proves it.
    EXPECT_TRUE(sdk->connectToLoginInfoChanged(QStringLiteral("a"), &receiver, SLOT(onLogin())));
    EXPECT_TRUE(sdk->connectToUserInfoChanged(QStringLiteral("a"), &receiver, SLOT(onUser())));
    // An unknown slot makes the registration fail visibly instead of being dropped unnoticed.
    EXPECT_FALSE(sdk->connectToUserInfoChanged(QStringLiteral("b"), &receiver, SLOT(noSuchSlot())));
    pt::setSignedInUser(QStringLiteral("u"));
    EXPECT_EQ(receiver.logins, 1);
    EXPECT_EQ(receiver.users, 1);
    // Changing user details is no login: users goes from 1 to 2 while logins stays at 1.
    sdk->changeUserInfo(QStringLiteral("n"), QString());
    EXPECT_EQ(receiver.logins, 1);
    EXPECT_EQ(receiver.users, 2);
}

TEST_F(AccountHelpers, PrivilegeChangeCarriesBothLists)
{
    rimdol::KAccountSdkProxy* sdk = pt::accountSdk();
    QSignalSpy detail(sdk, &rimdol::KAccountSdkProxy::privilegeInfoChangedWithDetail);
    QSignalSpy ready(sdk, &rimdol::KAccountSdkProxy::privilegeInfoReady);
    sdk->changePrivileges({}, {rimdol::PrivilegeChangeInfo{QStringLiteral("vip"), 1}});
    ASSERT_EQ(detail.count(), 1);
    // The argument at index 1 is the second list passed in, the one holding the single "vip"
    // entry.
    EXPECT_EQ(detail.at(0).at(1).value<QList<rimdol::PrivilegeChangeInfo>>().size(), 1);
    EXPECT_EQ(ready.count(), 1);
}

} // namespace

#include "accounthelpers_test.moc"
