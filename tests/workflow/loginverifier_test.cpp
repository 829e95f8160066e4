#include "workflow/tasks/loginverifier.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "rimdol/accountcallbacktask.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/accounttesting.h"
#include "testing/loginwindowtesting.h"
#include "tuning/moduleknobs.h"

#include <QPointer>
#include <QTimer>

#include <memory>

using namespace testsupport;

namespace {

constexpr int kShortWaitMs = 100;
// Bounds only a failure.
constexpr int kGenerousDeadlineMs = 30000;

class LoginVerifierTest : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        platform::tuning::loginPrivilegeWaitMs().set(kShortWaitMs);
        m_task = new LoginVerifier(&m_owner);
        QObject::connect(m_task.data(), &IWorkflowNodeTask::complete, &m_owner,
                         [this](const wf::NodeTaskResult& result) { m_reports.append(result); });
    }

    void TearDown() override
    {
        // The signed-in user is state outside the fixture and would otherwise carry over into the
        // next test.
        platform::testing::setSignedInUser(QString());
        AmbrelTest::TearDown();
    }

    void giveContext(const qlx::priv::WorkflowParam& param)
    {
        m_context = std::make_shared<wf::KWorkflowContext>(param, nullptr);
        m_task->setContext(m_context);
    }

    // Whether the task waits for the privileges after a login.
    bool waitsForPrivileges() const
    {
        const auto* timer = m_task->findChild<QTimer*>(QStringLiteral("privilegeWait"));
        return timer && timer->isActive();
    }

    static rimdol::KAccountSdkProxy* sdk() { return platform::testing::accountSdk(); }

    // The callback task of the last login request.
    static rimdol::AccountCallbackTask callbackTask()
    {
        // Taken from the request itself, just as a login window would get it. Without a request
        // the result is an empty task, which a test can check before calling it.
        const QList<QVariantMap> requests = sdk()->loginRequests();
        return requests.isEmpty()
                   ? rimdol::AccountCallbackTask()
                   : requests.last().value("callbackTask").value<rimdol::AccountCallbackTask>();
    }

    void expectReport(const char* value, int result, int errorCode, const QString& message)
    {
        // Exactly one report is required, so this also catches a task that reports twice.
        ASSERT_EQ(m_reports.size(), 1);
        EXPECT_EQ(m_reports[0].key, QStringLiteral("result"));
        EXPECT_EQ(m_reports[0].value, QString::fromLatin1(value));
        EXPECT_EQ(m_reports[0].result, result);
        EXPECT_EQ(m_reports[0].errorCode, errorCode);
        EXPECT_EQ(m_reports[0].message, message);
    }

    QObject m_owner;
    QPointer<LoginVerifier> m_task;
    std::shared_ptr<wf::KWorkflowContext> m_context;
    QList<wf::NodeTaskResult> m_reports;
};

TEST_F(LoginVerifierTest, SignedInUserSucceedsAtOnceWithoutLogin)
{
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    EXPECT_TRUE(m_task->run());
    expectReport("success", 0, 0, QString());
    EXPECT_TRUE(sdk()->loginRequests().isEmpty());
}

TEST_F(LoginVerifierTest, WithoutAccountServiceItCannotStart)
{
    platform::testing::setAccountSdkAvailable(false);
    EXPECT_FALSE(m_task->run());
    // A failed start is told by the return value and these fields; no complete signal follows.
    EXPECT_EQ(m_task->errorCode, -1000);
    EXPECT_EQ(m_task->errorMessage, QStringLiteral("get account sdk failed"));
    EXPECT_TRUE(m_reports.isEmpty());
}

TEST_F(LoginVerifierTest, NobodySignedInAsksForALoginWithTheRequestsParameters)
{
    // Rows list the expected keys in alphabetical order, as QVariantMap sorts them. The line is
    // the log text: the two sources appear with their values, the entries of loginParams by name
    // only.
    struct Case
    {
        const char* name;
        QString bizSrc;
        QString loginSrc;
        QVariantMap loginParams;
        QStringList keys;
        QString line;
    };
    const QList<Case> cases = {
        {"sources and further entries",
         "toolbar",
         "splitcolumns",
         {{"token", "secret-value"}, {"loginSrc", "override"}},
         {"bizSrc", "callbackTask", "loginSrc", "token"},
         "login with params, bizSrc=toolbar, loginSrc=splitcolumns, loginSrc, token"},
        {"empty sources left out",
         QString(),
         QString(),
         {{"hint", 1}},
         {"callbackTask", "hint"},
         "login with params, hint"},
        {"no callback of the request's own",
         QString(),
         QString(),
         {{"callbackTask", "x"}},
         {"callbackTask"},
         "login with params"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLog();
        auto* task = new LoginVerifier(&m_owner);
        qlx::priv::WorkflowParam param;
        param.bizSrc = c.bizSrc;
        param.loginSrc = c.loginSrc;
        param.loginParams = c.loginParams;
        auto context = std::make_shared<wf::KWorkflowContext>(param, nullptr);
        task->setContext(context);
        EXPECT_TRUE(task->run());
        // In the first row loginSrc is set twice, as "splitcolumns" and then by loginParams as
        // "override", which wins. The log still shows both, first with its value and then as a
        // bare name.
        const QVariantMap params = sdk()->loginRequests().last();
        EXPECT_EQ(params.keys(), c.keys);
        // Must hold in the row whose loginParams bring a callbackTask of their own: the string "x"
        // must not replace the task's callback, or the outcome would be lost.
        EXPECT_TRUE(params.value("callbackTask").canConvert<rimdol::AccountCallbackTask>());
        if (c.loginParams.contains("loginSrc"))
            EXPECT_EQ(params.value("loginSrc"), QVariant("override"));
        EXPECT_TRUE(logHasLine("[LoginVerifier::run] " + c.line, "info", "fendral"));
        // Values of loginParams may be credentials, so only their names may reach the log.
        EXPECT_FALSE(logContains("secret-value"));
    }
    // Looking up the type by its name works only if it was registered under that name, which the
    // runs above must have done.
    EXPECT_EQ(QMetaType::type("rimdol::AccountCallbackTask"), qMetaTypeId<rimdol::AccountCallbackTask>());
}

TEST_F(LoginVerifierTest, LoginOkThenPrivilegesSucceeds)
{
    EXPECT_TRUE(m_task->run());
    ASSERT_TRUE(callbackTask());
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    EXPECT_TRUE(callbackTask()(QVariantMap{{"result", "ok"}}));
    EXPECT_TRUE(m_reports.isEmpty());
    EXPECT_TRUE(waitsForPrivileges());
    Q_EMIT sdk()->privilegeInfoReady();
    expectReport("success", 0, 0, QString());
    EXPECT_FALSE(waitsForPrivileges()) << "the wait ends with the notice";
}

TEST_F(LoginVerifierTest, PrivilegesThenLoginOkSucceedsOnceAtTheNotice)
{
    EXPECT_TRUE(m_task->run());
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    Q_EMIT sdk()->privilegeInfoReady();
    expectReport("success", 0, 0, QString());
    EXPECT_TRUE(callbackTask()(QVariantMap{{"result", "ok"}}));
    EXPECT_EQ(m_reports.size(), 1);
    EXPECT_FALSE(waitsForPrivileges()) << "nothing to wait for after the report";
}

TEST_F(LoginVerifierTest, NoticeWhileNobodyIsSignedInProvesNothing)
{
    EXPECT_TRUE(m_task->run());
    Q_EMIT sdk()->privilegeInfoReady();
    EXPECT_TRUE(m_reports.isEmpty());
    EXPECT_FALSE(waitsForPrivileges()) << "the login window may stay open as long as the user likes";
    EXPECT_TRUE(callbackTask()(QVariantMap{{"result", "cancel"}}));
    expectReport("fail", -1, -599, QStringLiteral("login failed, login result=cancel"));
    EXPECT_TRUE(logHasLine("[LoginVerifier::onLoginCallback] login failed, login result=cancel", "warning",
                           "fendral"));
}

TEST_F(LoginVerifierTest, NoPrivilegesAfterTheLoginTimesOut)
{
    EXPECT_EQ(LoginVerifier::privilegeWaitMs(), kShortWaitMs);
    EXPECT_TRUE(m_task->run());
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    EXPECT_TRUE(callbackTask()(QVariantMap{{"result", "ok"}}));
    ASSERT_TRUE(waitUntil([&] { return !m_reports.isEmpty(); }, kGenerousDeadlineMs));
    expectReport("fail", -1, -892, QStringLiteral("privilege infoready timeout after login success"));
    Q_EMIT sdk()->privilegeInfoReady();
    EXPECT_EQ(m_reports.size(), 1);
    platform::tuning::loginPrivilegeWaitMs().reset();
    EXPECT_EQ(LoginVerifier::privilegeWaitMs(), 2000);
}

TEST_F(LoginVerifierTest, OutcomeAfterTheTaskWentDoesNothing)
{
    EXPECT_TRUE(m_task->run());
    // A copy that outlives the task, like the one a login window may still hold. Calling it later
    // must not touch the deleted object, yet it still returns true.
    const rimdol::AccountCallbackTask task = callbackTask();
    delete m_task.data();
    EXPECT_TRUE(task(QVariantMap{{"result", "ok"}}));
    EXPECT_TRUE(task(QVariantMap{{"result", "cancel"}}));
    EXPECT_TRUE(m_reports.isEmpty());
}

TEST_F(LoginVerifierTest, LoginWindowPlaySignsInAndAnswersOnALaterTurn)
{
    platform::testing::LoginWindowPlay play;
    play.userId = QStringLiteral("played");
    // Well below the 100 ms wait, so the notice arrives before the timeout.
    play.privilegeReadyMs = 10;
    platform::testing::setLoginWindowPlay(play);
    EXPECT_TRUE(m_task->run());
    // Even a login played automatically must not report from inside run.
    EXPECT_TRUE(m_reports.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !m_reports.isEmpty(); }));
    expectReport("success", 0, 0, QString());
    EXPECT_TRUE(sdk()->getAccount(QString()) != nullptr);
}

} // namespace
