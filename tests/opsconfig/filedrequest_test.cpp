// The one finish of a filed request: its merged waiters, then its caller, once.

#include "opsconfigtest.h"

#include "opsconfig/knorvanefiledrequest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

using namespace testsupport;

namespace {

const QString kCode = QStringLiteral("AMBQ01");

class FiledRequestFinish : public OpsConfigTest
{
};

TEST_F(FiledRequestFinish, AnswersWaitersAndCallerOnceAndRefusesASecondFinish)
{
    AnswerRecorder caller, waiter;
    KNorvaneRequestPendingHandler* pending = m_client->pendingHandler();
    const NorVaneRequestInfo request = caller.request(kCode);
    const KNorvaneFiledRequestPtr filed = KNorvaneFiledRequest::create(request, pending);
    KNorvaneFiledRequest::Ticket ticket = filed->ticket();
    // False means nothing identical was in flight: the call files this request as a new entry and
    // writes the entry's ticket through the pointer. setTicket then gives that ticket to filed,
    // tying it to the entry that the waiter joins below.
    ASSERT_FALSE(pending->tryMerge(QStringLiteral("u1"), request, &ticket));
    filed->setTicket(ticket);
    KNorvaneFiledRequest::Ticket waiting = KNorvaneRequestPendingHandler::NoTicket;
    ASSERT_TRUE(pending->tryMerge(QStringLiteral("u1"), waiter.request(kCode), &waiting));

    const QJsonObject object{{QStringLiteral("title"), QStringLiteral("t")}};
    // The caller is answered inside finish, the waiter through a posted event. So caller can be
    // checked at once, while waiter stays empty until drainPostedEvents runs.
    EXPECT_TRUE(filed->finish(QStringLiteral("u1"), NorVaneStatus::Success, {object}, 5));
    EXPECT_TRUE(filed->isFinished());
    ASSERT_EQ(caller.answers.size(), 1);
    EXPECT_TRUE(waiter.answers.isEmpty()) << "a waiter is answered on a later turn";
    drainPostedEvents();
    ASSERT_EQ(waiter.answers.size(), 1);
    EXPECT_EQ(waiter.answers.first().objects, QList<QJsonObject>{object});

    // Status and objects differ from the first finish and the events are drained again, so a
    // second answer, direct or posted, would show up in the counts.
    EXPECT_FALSE(filed->finish(QStringLiteral("u1"), NorVaneStatus::NetworkError, {}, 0));
    drainPostedEvents();
    EXPECT_EQ(caller.answers.size(), 1);
    EXPECT_EQ(waiter.answers.size(), 1);
    EXPECT_TRUE(logContains(QStringLiteral("[KNorvaneFiledRequest::finish] second answer dropped")));

    // The entry went with the finish: the next identical request is filed anew.
    KNorvaneFiledRequest::Ticket next = KNorvaneRequestPendingHandler::NoTicket;
    EXPECT_FALSE(pending->tryMerge(QStringLiteral("u1"), request, &next));
    EXPECT_NE(next, ticket);
}

TEST_F(FiledRequestFinish, CallerWhoseReceiverDiedIsSkippedButWaitersAreAnswered)
{
    // Held by pointer so that the receiver can be destroyed while its request is still filed. The
    // request's callback captures the recorder's address, so running it after gone.reset() would
    // write into freed memory.
    auto gone = std::make_unique<AnswerRecorder>();
    AnswerRecorder waiter;
    KNorvaneRequestPendingHandler* pending = m_client->pendingHandler();
    const NorVaneRequestInfo request = gone->request(kCode);
    const KNorvaneFiledRequestPtr filed = KNorvaneFiledRequest::create(request, pending);
    KNorvaneFiledRequest::Ticket ticket = filed->ticket();
    ASSERT_FALSE(pending->tryMerge(QStringLiteral("u1"), request, &ticket));
    filed->setTicket(ticket);
    KNorvaneFiledRequest::Ticket waiting = KNorvaneRequestPendingHandler::NoTicket;
    ASSERT_TRUE(pending->tryMerge(QStringLiteral("u1"), waiter.request(kCode), &waiting));
    gone.reset();

    // True tells that this call finished the request, even though the caller got nothing.
    EXPECT_TRUE(filed->finish(QStringLiteral("u1"), NorVaneStatus::DataInvalidate, {}, 0));
    drainPostedEvents();
    ASSERT_EQ(waiter.answers.size(), 1);
    EXPECT_EQ(waiter.answers.first().status, NorVaneStatus::DataInvalidate);
}

} // namespace
