#include "ambrel/ambrelexports.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikprivilegehandler.h"
#include "core/answeronce.h"
#include "core/handlers/kprivilegehandler.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "tuning/moduleknobs.h"

#include <QCoreApplication>
#include <QTimer>

using namespace testsupport;

namespace {

class PrivilegeHandler : public AmbrelTest
{
protected:
    void TearDown() override
    {
        platform::tuning::aiUsageCheck().reset();
        drainPostedEvents();
        EXPECT_EQ(AnswerGate::openCount(), m_openAnswers) << "every check ended";
        AmbrelTest::TearDown();
    }

    Ambrel::IKPrivilegeHandler* handler()
    {
        Ambrel::IKHandlerGetter* getter = createHandlerGetter();
        return getter ? getter->getPrivilegeHandler() : nullptr;
    }

private:
    const int m_openAnswers = AnswerGate::openCount();
};

TEST_F(PrivilegeHandler, WaitsInANestedLoopForTheNoticesLaterAnswer)
{
    ASSERT_NE(handler(), nullptr);
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        QVariantMap seen;
        bool ranAnotherTask = false;
        platform::tuning::aiUsageCheck().set(
            [&](const QVariantMap& params, std::function<void(bool)> answer) {
                seen = params;
                QTimer::singleShot(0, [&ranAnotherTask] { ranAnotherTask = true; });
                QTimer::singleShot(0, [answer, allowed] { answer(allowed); });
            });
        EXPECT_EQ(handler()->checkAIPrivilegeForbid(QVariantMap{{"func", "ai_write"}}), allowed);
        EXPECT_EQ(seen.value("func").toString(), QStringLiteral("ai_write"));
        EXPECT_TRUE(ranAnotherTask) << "other queued work runs during the wait";
    }
}

TEST_F(PrivilegeHandler, AnswerInsideTheCallComesInTheWaitAndASecondIsDropped)
{
    platform::tuning::aiUsageCheck().set([](const QVariantMap&, std::function<void(bool)> answer) {
        answer(true);
        answer(false);
    });
    EXPECT_TRUE(handler()->checkAIPrivilegeForbid(QVariantMap()));
    EXPECT_TRUE(
        logContains(QStringLiteral("[KPrivilegeHandler::checkAIPrivilegeForbid] second answer dropped")));
}

TEST_F(PrivilegeHandler, WithoutAnOlderClientTheNoticeLetsTheFunctionGoOnAfterOneTurn)
{
    bool ranBefore = false;
    QTimer::singleShot(0, [&ranBefore] { ranBefore = true; });
    EXPECT_TRUE(handler()->checkAIPrivilegeForbid(QVariantMap()));
    EXPECT_TRUE(ranBefore) << "the answer comes on a later turn";
}

TEST_F(PrivilegeHandler, QuitDuringTheWaitAnswersFalse)
{
    std::function<void(bool)> late;
    platform::tuning::aiUsageCheck().set([&](const QVariantMap&, std::function<void(bool)> answer) {
        late = answer;
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    });
    EXPECT_FALSE(handler()->checkAIPrivilegeForbid(QVariantMap()));
    ASSERT_TRUE(late);
    late(true);     // an answer after the return touches nothing that is gone
    runQuitCycle(); // a full cycle lets later event loops of this process run again
}

} // namespace
