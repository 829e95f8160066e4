// The host's road to the older client: module manager and Norvane handler.

#include "opsconfigtest.h"

#include "ambrel/ambrelexports.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"
#include "core/ambrelmgr.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/accounttesting.h"
#include "testing/editiontesting.h"

using namespace testsupport;

namespace {

// Sends requests and reports through the exported handler instead of the fixture's own client, so
// the client owned by AmbrelMgr does the work. handler() asks for the handler anew at each call
// and gives null if there is no getter. A show or click report is filled from an answer the client
// already holds for the signed-in user, so the request has to be answered before its channels are
// reported. The recorded events are cleared between the reports, which ties each count to one
// call.
class NorvaneHandlerRoad : public OpsConfigTest
{
protected:
    Ambrel::IKNorvaneHandler* handler() const
    {
        Ambrel::IKHandlerGetter* getter = createHandlerGetter();
        return getter ? getter->getNorvaneHandler() : nullptr;
    }
};

TEST_F(NorvaneHandlerRoad, ManagerOwnsTheClient)
{
    AmbrelMgr* mgr = AmbrelMgr::instance();
    ASSERT_NE(mgr->norvaneConfig(), nullptr);
    // The QObject parent deletes the client, so nobody else may delete it.
    EXPECT_EQ(mgr->norvaneConfig()->parent(), mgr);
}

TEST_F(NorvaneHandlerRoad, RequestThroughTheHandlerIsAnsweredByTheManagersClient)
{
    writeItem(QStringLiteral("AMBH01"));
    ASSERT_NE(handler(), nullptr);
    AnswerRecorder recorder;
    EXPECT_TRUE(handler()->getNorVaneConfigAsyncV2(recorder.request(QStringLiteral("AMBH01"))));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::Success);
    EXPECT_EQ(recorder.answers.first().objects.size(), 1);

    platform::testing::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"),
                                       true);
    // In this edition the request is turned down by the return value alone: the callback is not
    // called, and the recorder keeps its single answer.
    EXPECT_FALSE(handler()->getNorVaneConfigAsyncV2(recorder.request(QStringLiteral("AMBH01"))));
    platform::testing::clearEditionValues();
    drainPostedEvents();
    EXPECT_EQ(recorder.answers.size(), 1);
}

TEST_F(NorvaneHandlerRoad, ShowAndClickReportsPostOneEventPerAnsweredChannel)
{
    writeItem(QStringLiteral("AMBH01"));
    writeItem(QStringLiteral("AMBH02"));
    AnswerRecorder recorder;
    ASSERT_TRUE(handler()->getNorVaneConfigAsyncV2(recorder.request(QStringLiteral("AMBH01,AMBH02"))));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    ASSERT_EQ(recorder.answers.first().objects.size(), 2);

    m_events.clear();
    // The comma-separated codes give one event each, in the order of the list. The caller's own
    // field mk_key is sent next to fields taken from the stored answer, such as activity_id.
    handler()->collectNorvaneShow(QStringLiteral("AMBH01,AMBH02"),
                                  {{QStringLiteral("mk_key"), QStringLiteral("own")}}, ProbabiltyLevelHigh,
                                  QString());
    const auto shows = m_events.named(QStringLiteral("norvane_show"));
    ASSERT_EQ(shows.size(), 2);
    EXPECT_EQ(fieldValue(shows.at(0), QStringLiteral("channel_code")), QStringLiteral("AMBH01"));
    EXPECT_EQ(fieldValue(shows.at(0), QStringLiteral("mk_key")), QStringLiteral("own"));
    EXPECT_EQ(fieldValue(shows.at(0), QStringLiteral("activity_id")), QStringLiteral("11"));
    // The first member of a captured event holds the level that was passed to the report.
    EXPECT_EQ(shows.at(0).first, uint(ProbabiltyLevelHigh));

    m_events.clear();
    handler()->collectNorvaneClicked(QStringLiteral("AMBH02"), QStringLiteral("ok"), {}, QString());
    const auto clicks = m_events.named(QStringLiteral("norvane_click"));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(fieldValue(clicks.first(), QStringLiteral("channel_code")), QStringLiteral("AMBH02"));
    EXPECT_EQ(fieldValue(clicks.first(), QStringLiteral("button_name")), QStringLiteral("ok"));
    // The click call takes no level, and its event is posted with 1.
    EXPECT_EQ(clicks.first().first, 1u);

    m_events.clear();
    // This code was not requested before, so there is no answer to take fields from: an error is
    // logged and no event is posted.
    handler()->collectNorvaneShow(QStringLiteral("AMBH09"), {}, ProbabiltyLevelNormal, QString());
    EXPECT_TRUE(m_events.events().isEmpty());
    EXPECT_TRUE(logHasLine(QStringLiteral("[KNorvaneConfig::_innectCollect] [AMBH09] and [] not found"),
                           QStringLiteral("error")));

    // AMBH01 was answered for the user signed in until now. After the change the same code counts
    // as not found, so one user's answer is not reported for another.
    platform::testing::setSignedInUser(QStringLiteral("u2"));
    handler()->collectNorvaneShow(QStringLiteral("AMBH01"), {}, ProbabiltyLevelNormal, QString());
    EXPECT_TRUE(m_events.named(QStringLiteral("norvane_show")).isEmpty()) << "reported for another user";
}

} // namespace
