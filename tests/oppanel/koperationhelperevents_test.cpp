/*
 * Checks the events the panel helper sends and the way it ends a tip request. An EventCapture in
 * each fixture collects what is sent, and two tests also read the events file. responseWithResult
 * is followed through its effects: a log line, the removal from the current record table, a
 * show_failed event for a failure, and the callback. The current table is shared state that the
 * fake registers for its own lifetime, so a test that needs one creates it before the call.
 */
#include "oppanel/itiprecordtable.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/tipdata.h"

#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/logcapture.h"

#include <optional>

using namespace testsupport;

namespace {

// Registers itself on construction. Its destructor leaves no table registered, not the one before
// it, so keep one alive at a time.
class FakeRecordTable : public oppanel::ITipRecordTable
{
public:
    FakeRecordTable() { setCurrent(this); }
    ~FakeRecordTable() override { setCurrent(nullptr); }

    void removeTipRecord(const oppanel::TipInfo& info) override { removed.append(info.key); }

    // Keys in the order of removal, repeats included, so a double removal shows as well.
    QStringList removed;
};

class OperationEvents : public AmbrelTest
{
protected:
    EventCapture capture;
};

// Fills a record so that the edge cases meet in one event: empty recId and funcName, a button text
// with blanks around it, a second button without mark or style, and an extra field that repeats
// win_position.
CollectRecord filledRecord()
{
    CollectRecord record;
    record.envelope.channelCode = "ch_1";
    record.envelope.popupTiming = "on_open";
    record.envelope.mkKey = "mk_9";
    record.envelope.recId = "";
    record.envelope.recSign = "sig";
    record.src = "ribbon";
    record.appid = "writer";
    record.funcName = "";
    record.reportParams.position = "pos";
    record.reportParams.csource = "cs";
    OperationButtonConfig buy;
    buy.text = " Buy ";
    buy.mark = "hot";
    buy.style = "KBlue";
    buy.index = "1";
    OperationButtonConfig later;
    later.text = "Later";
    later.index = "2";
    record.buttons = {buy, later};
    record.extra = {{"win_position", "from_extra"}, {"showclick_time", "12"}};
    return record;
}

// Empty values go out as the text null, and button fields are joined across the buttons. The texts
// give "Buy,Later" after trimming; the missing mark of the second button is dropped, so btn_mark
// is "hot" and not "hot,".
TEST_F(OperationEvents, ReportSendsEveryFieldWithNullForEmptyAndKeepsRepeatedKeys)
{
    KOperationHelper::report(QStringLiteral("click"), filledRecord());
    const QList<CapturedEvent> events = capture.named(QStringLiteral("vas_module_win"));
    ASSERT_EQ(events.size(), 1);
    const CapturedEvent& event = events.first();
    EXPECT_TRUE(hasExactFields(event, {{"action", "click"},
                                       {"mk_key", "mk_9"},
                                       {"norv_channel", "ch_1"},
                                       {"rec_id", "null"},
                                       {"rec_sign", "sig"},
                                       {"win_position", "on_open"},
                                       {"appid", "writer"},
                                       {"src", "ribbon"},
                                       {"func_name", "null"},
                                       {"csource", "cs"},
                                       {"payconfig", "null"},
                                       {"position", "pos"},
                                       {"component", "null"},
                                       {"btn_config", "Buy,Later"},
                                       {"btn_mark", "hot"},
                                       {"btn_style", "KBlue"},
                                       {"btn_index", "1,2"},
                                       {"win_position", "from_extra"},
                                       {"showclick_time", "12"}}));
    // The envelope's popupTiming comes before the extra field of the same key; a map would have
    // kept one of the two.
    EXPECT_EQ(fieldValues(event, "win_position"), (QStringList{"on_open", "from_extra"}));
    EXPECT_EQ(event.first, 0u);
    EXPECT_EQ(event.second, 0u);
    EXPECT_EQ(event.probability, 1.0);
}

// A record left at its defaults still sends all seventeen fields, with null for the sixteen after
// action.
TEST_F(OperationEvents, EmptyButtonListGivesNullButtonFields)
{
    CollectRecord record;
    KOperationHelper::report(QStringLiteral("show"), record);
    const QList<CapturedEvent> events = capture.named(QStringLiteral("vas_module_win"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(hasExactFields(events.first(), {{"action", "show"},
                                                {"mk_key", "null"},
                                                {"norv_channel", "null"},
                                                {"rec_id", "null"},
                                                {"rec_sign", "null"},
                                                {"win_position", "null"},
                                                {"appid", "null"},
                                                {"src", "null"},
                                                {"func_name", "null"},
                                                {"csource", "null"},
                                                {"payconfig", "null"},
                                                {"position", "null"},
                                                {"component", "null"},
                                                {"btn_config", "null"},
                                                {"btn_mark", "null"},
                                                {"btn_style", "null"},
                                                {"btn_index", "null"}}));
}

// The survey event sends norv_channel and win_position in its leading group and again with the
// envelope. It leaves out the button fields and report parameters, although the record has them.
TEST_F(OperationEvents, SurveySendsLeadingFieldsThenTheEnvelopeAgain)
{
    CollectRecord record = filledRecord();
    // Replaces the extras of the filled record, so the second win_position comes from reportSurvey
    // itself and not from an extra.
    record.extra = {{"sumbit_timing", "optionpage_submit"}, {"check_content", "a,b"}};
    KOperationHelper::reportSurvey(record);
    const QList<CapturedEvent> events = capture.named(QStringLiteral("vas_module_collect"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(hasExactFields(events.first(), {{"nps", "null"},
                                                {"contact_info", "null"},
                                                {"norv_channel", "ch_1"},
                                                {"win_position", "on_open"},
                                                {"mk_key", "mk_9"},
                                                {"norv_channel", "ch_1"},
                                                {"rec_id", "null"},
                                                {"rec_sign", "sig"},
                                                {"win_position", "on_open"},
                                                {"appid", "writer"},
                                                {"src", "ribbon"},
                                                {"func_name", "null"},
                                                {"sumbit_timing", "optionpage_submit"},
                                                {"check_content", "a,b"}}));
    EXPECT_EQ(events.first().first, 0u);
    EXPECT_EQ(events.first().probability, 1.0);
    EXPECT_TRUE(capture.named(QStringLiteral("vas_module_win")).isEmpty());
}

// The key goes out as norv_channel and the failure name as extra1. That name wins over the extra1
// in extraCollectInfo, so "lost" must not appear, while from takes the override over the filter's
// value.
TEST_F(OperationEvents, ShowFailedCarriesTheRequestAndItsExtraFields)
{
    oppanel::TipInfo info;
    info.key = "ch_2";
    info.src = "menu";
    info.appid = "sheet";
    info.funcName = "Sort";
    info.reportParams.position = "p";
    info.reportParams.component = "c";
    info.filter = {{"from", "menu"}, {"n", 5}};
    info.params = {{"extraCollectInfo", QVariantMap{{"from", "override"}, {"extra1", "lost"}}}};
    KOperationHelper::reportShowFailed(QStringLiteral("NetworkErr"), info);
    const QList<CapturedEvent> events = capture.named(QStringLiteral("vas_module_win"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(hasExactFields(
        events.first(),
        {{"action", "show_failed"}, {"mk_key", "null"},       {"norv_channel", "ch_2"}, {"rec_id", "null"},
         {"rec_sign", "null"},      {"win_position", "null"}, {"appid", "sheet"},       {"src", "menu"},
         {"func_name", "Sort"},     {"csource", "null"},      {"payconfig", "null"},    {"position", "p"},
         {"component", "c"},        {"btn_config", "null"},   {"btn_mark", "null"},     {"btn_style", "null"},
         {"btn_index", "null"},     {"extra1", "NetworkErr"}, {"from", "override"},     {"n", "5"}}));
}

// The record has a repeated key, so the file has to keep both win_position values to equal the
// captured fields.
TEST_F(OperationEvents, EventsReachTheEventsFile)
{
    KOperationHelper::report(QStringLiteral("hover"), filledRecord());
    const QList<CapturedEvent> written = eventsFromFile();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first().name, QStringLiteral("vas_module_win"));
    EXPECT_EQ(written.first().fields, capture.events().first().fields);
}

TEST_F(OperationEvents, NothingIsSentWithoutDataCollection)
{
    // Data collection is off while this object lives, so it must stay in scope for the three
    // calls.
    NoDataCollection off;
    KOperationHelper::report(QStringLiteral("show"), filledRecord());
    KOperationHelper::reportSurvey(filledRecord());
    oppanel::TipInfo info;
    info.key = "k";
    KOperationHelper::reportShowFailed(QStringLiteral("Other"), info);
    EXPECT_TRUE(capture.events().isEmpty());
    EXPECT_TRUE(eventsFromFile().isEmpty());
}

struct ResultCase
{
    const char* name;
    // Written as a number, so the suite also fixes the numeric codes and not just the names they
    // report.
    int code;
    bool duplicate;
    bool receiverAlive;
    const char* failureName; // nullptr: no failure event
};

// AmbrelTest already brings the gtest base class, so the parameter comes from WithParamInterface;
// TestWithParam would bring that base in a second time.
class ResponseWithResult : public AmbrelTest, public ::testing::WithParamInterface<ResultCase>
{
protected:
    EventCapture capture;
};

// The effects are independent. A duplicate request is logged and answered but frees no record and
// sends no failure, and a dead receiver stops the answer alone. A code that is no failure sends no
// event at all.
TEST_P(ResponseWithResult, LogsFreesTheRecordReportsAndAnswers)
{
    const ResultCase& c = GetParam();
    FakeRecordTable table;
    // Held in an optional so the receiver can be destroyed before the call, after info was pointed
    // at it. This differs from a receiver that was never set, which a later test covers.
    std::optional<QObject> receiver;
    receiver.emplace();
    QList<QPair<QString, int>> answers;

    oppanel::TipInfo info;
    info.key = "ch_r";
    info.receiver = &*receiver;
    info.callback = [&answers](const QString& key, int result) { answers.append({key, result}); };
    if (!c.receiverAlive)
        receiver.reset();

    KOperationHelper::responseWithResult(info, c.code, c.duplicate);

    EXPECT_TRUE(logHasLine(QStringLiteral("[KOperationHelper::responseWithResult] tessaro, panel responsed. "
                                          "channelCode: ch_r, opResult: %1, duplicateRequest: %2")
                               .arg(c.code)
                               .arg(c.duplicate ? "true" : "false"),
                           QStringLiteral("info"), QStringLiteral("ambrel")));
    EXPECT_EQ(table.removed, c.duplicate ? QStringList() : QStringList{"ch_r"});

    const QList<CapturedEvent> failures =
        eventsWith(capture.events(), "vas_module_win", "action", "show_failed");
    if (c.failureName) {
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(fieldValues(failures.first(), "extra1"), QStringList{c.failureName});
        EXPECT_EQ(fieldValue(failures.first(), "norv_channel"), QStringLiteral("ch_r"));
    } else {
        EXPECT_TRUE(capture.events().isEmpty());
    }

    if (c.receiverAlive)
        EXPECT_EQ(answers, (QList<QPair<QString, int>>{{"ch_r", c.code}}));
    else
        EXPECT_TRUE(answers.isEmpty());
}

// 0 is reported as a failure although it is not negative, whereas 1 and 3 are not. -988 has no
// name of its own and gives Other.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseWithResult,
    ::testing::Values(ResultCase{"NativeWindowZero", 0, false, true, "Other"},
                      ResultCase{"NotShownThree", 3, false, true, nullptr},
                      ResultCase{"ButtonCode", 1, false, true, nullptr},
                      ResultCase{"NetworkError", -990, false, true, "NetworkErr"},
                      ResultCase{"FrequencyLimit", -991, false, true, "LimitedByClient"},
                      ResultCase{"InvalidConfig", -996, false, true, "InvalidNorvaneConfig"},
                      ResultCase{"NotPrefetched", -988, false, true, "Other"},
                      ResultCase{"Duplicate", -1000, true, true, nullptr},
                      ResultCase{"DeadReceiver", -990, false, false, "NetworkErr"},
                      ResultCase{"DeadReceiverDuplicate", -1000, true, false, nullptr}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

class ResponseWithResultPaths : public AmbrelTest
{
protected:
    EventCapture capture;
};

// One request lacks the receiver and the other the callback; an answer needs both. The record is
// still freed and the failure still reported for each.
TEST_F(ResponseWithResultPaths, NoAnswerWithoutReceiverOrCallback)
{
    FakeRecordTable table;
    int calls = 0;
    oppanel::TipInfo noReceiver;
    noReceiver.key = "a";
    noReceiver.callback = [&calls](const QString&, int) { ++calls; };
    KOperationHelper::responseWithResult(noReceiver, -990, false);

    QObject receiver;
    oppanel::TipInfo noCallback;
    noCallback.key = "b";
    noCallback.receiver = &receiver;
    KOperationHelper::responseWithResult(noCallback, -990, false);

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(table.removed, (QStringList{"a", "b"}));
    EXPECT_EQ(capture.events().size(), 2);
}

TEST_F(ResponseWithResultPaths, AnswersWithoutPanelManagerOrDataCollection)
{
    // No table may be left over from an earlier test; otherwise the call would not run the path
    // without one.
    ASSERT_EQ(oppanel::ITipRecordTable::current(), nullptr);
    NoDataCollection off;
    QObject receiver;
    int answered = 0;
    oppanel::TipInfo info;
    info.key = "k";
    info.receiver = &receiver;
    info.callback = [&answered](const QString&, int result) { answered = result; };
    KOperationHelper::responseWithResult(info, -996, false);
    EXPECT_EQ(answered, -996);
    EXPECT_TRUE(capture.events().isEmpty());
}

// The callback drops the last reference to the tip data, which destroys tipInfo, callback
// included, while responseWithResult is still running on it. The lambda then goes on to use its
// captures and the key, so the helper must run its own copy of the callback with a key that does
// not live in tipInfo, and must not touch the request afterwards.
TEST_F(ResponseWithResultPaths, CallbackMayEndTheTipThatHoldsTheRequest)
{
    QObject receiver;
    QString answeredKey;
    auto data = oppanel::TipDataPtr::create();
    data->tipInfo.key = "owned";
    data->tipInfo.receiver = &receiver;
    data->tipInfo.callback = [&data, &answeredKey](const QString& key, int) {
        data.reset(); // the tip ends inside its own answer
        answeredKey = key;
    };
    KOperationHelper::responseWithResult(data->tipInfo, 2, false);
    EXPECT_EQ(answeredKey, QStringLiteral("owned"));
    EXPECT_TRUE(data.isNull());
}

TEST(TipRecordTable, UnregistersWhenItEnds)
{
    {
        // The inner block ends the table's life before the second check, since the destructor is
        // what clears the current pointer.
        FakeRecordTable table;
        EXPECT_EQ(oppanel::ITipRecordTable::current(), &table);
    }
    EXPECT_EQ(oppanel::ITipRecordTable::current(), nullptr);
}

} // namespace
