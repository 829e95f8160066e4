// The AI-usage notice against the local configuration server: when it answers
// at once, what its dialog shows, what it reports and counts, and the one
// answer on a later turn.

#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "ambrel/ambrelexports.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikprivilegehandler.h"
#include "core/answeronce.h"
#include "webbridge/kaiprivilegenotice.h"
#include "webbridge/kjobjnorvanehandler.h"
#include "webbridge/norvanewarningdialog.h"

#include "knorvanedevfault.h"
#include "knorvanedevserver.h"
#include "qlx/qlxclock.h"
#include "qlx/tlmpluginssettings.h"
#include "testing/accounttesting.h"
#include "testing/dialogtesting.h"
#include "testing/editiontesting.h"
#include "testing/hosttesting.h"
#include "testing/processtesting.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitecontentdlg.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

// The same text names the fixture file in serve() and the faulted channel in the failure test, so
// all of them must change together.
const char kCode[] = "AIQYFJ1001";
// The group ends in the id of the user whom SetUp signs in. Were the two to differ, setSetting()
// would plant values that the notice never looks up.
const char kGroup[] = "ambrel/kaiprivilegeforbid/u-42";

// Text that does not parse gives an empty object and no failure here, so a typo in a raw string
// shows up later as a notice with nothing in it.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The fixtures folder starts empty, so a test that never calls serve() gets "no activity" from the
// server. With serve() the type in the element decides the rest: 0 lets the function go on, 1 to 3
// stop it.
class AINotice : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        ASSERT_TRUE(fixtures.isValid());
        server.setFixturesFolder(fixtures.path());
        ASSERT_TRUE(server.listen());
        // The server has to listen before this line, because its address is read here and becomes
        // the domain the notice asks.
        pt::setDomainUrl(QStringLiteral("norvane"), server.url().toString());
        pt::setSignedInUser(QStringLiteral("u-42"));
        // Starts are recorded instead of carried out, which lets the button tests count them
        // without opening a browser.
        pt::setProcessStartEnabled(false);
        // Dialogs run without a person in front of them. When no press was queued the run ends as
        // Esc, which the stopping notice relies on.
        pt::setModalDialogsDriven(true);
    }

    void TearDown() override
    {
        // Queued work runs while the handler still exists. The handler goes next, so nothing it
        // holds carries over into the following test.
        drainPostedEvents();
        KJObjNorVaneHandler::instance()->destroy();
        AmbrelTest::TearDown();
    }

    // The channel the server answers with one notice element.
    void serve(const QJsonObject& element)
    {
        // A later serve() has to replace the earlier notice under this one code, as the test of
        // negative pauses expects, so max_age_sec is 0.
        const QJsonObject channel{
            {"channel_code", kCode},
            {"mk_key", "mk_AIQYFJ1001_1"},
            {"id", 1},
            {"max_age_sec", 0},
            {"config", QJsonObject{{"material", QJsonArray{QJsonObject{{"id", 2}, {"element", element}}}}}}};
        // WriteOnly truncates, so a second call overwrites the first element. The file is closed
        // when it leaves the scope, before the caller can ask the server. A failed ASSERT below
        // ends serve() but not the test that called it.
        QFile file(QDir(fixtures.path()).filePath(QStringLiteral("AIQYFJ1001.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(channel).toJson());
    }

    // Asks and waits for the one answer; none when it never came.
    std::optional<bool> check(const QVariantMap& params = QVariantMap())
    {
        // Shared with the callback because the wait below can time out. An answer that came after
        // check() had returned would otherwise write into a list that is gone.
        auto answers = std::make_shared<QList<bool>>();
        KJObjNorVaneHandler::instance()->checkAIPrivilegeForbid(params,
                                                                [answers](bool go) { answers->append(go); });
        EXPECT_TRUE(answers->isEmpty()) << "never inside the call";
        // The check has ended once its answer came and no answer of it is open.
        waitUntil([&] { return !answers->isEmpty() && AnswerGate::openCount() == openAnswers; }, 15000);
        // One more turn gives a wrong second answer the chance to arrive before the answers are
        // counted.
        drainPostedEvents();
        EXPECT_LE(answers->size(), 1) << "one answer only";
        // An empty optional equals neither true nor false, so a missing answer fails whichever
        // value the test expects.
        if (answers->isEmpty())
            return std::nullopt;
        return answers->first();
    }

    // Reads back what the notice stored for the user, under a key relative to kGroup:
    // LastWarningPopTime or PopupNumInfo in these tests.
    QVariant setting(const char* key)
    {
        TLMPluginsSettings settings(false);
        settings.beginGroup(QLatin1String(kGroup));
        return settings.value(QLatin1String(key));
    }

    // Plants a value as an earlier show would have left it, so it has to be called before the
    // check() that should find it.
    void setSetting(const char* key, const QVariant& value)
    {
        TLMPluginsSettings settings(false);
        settings.beginGroup(QLatin1String(kGroup));
        settings.setValue(QLatin1String(key), value, true);
    }

    // Declared before the server and therefore destroyed after it, so the folder outlives the
    // server that reads from it.
    QTemporaryDir fixtures;
    KNorvaneDevServer server;
    EventCapture events;
    // Taken when the fixture is built, before any check has begun. check() waits for a return to
    // this number and not to zero, so gates already open elsewhere do not hold it up.
    const int openAnswers = AnswerGate::openCount();
};

TEST_F(AINotice, RequestsTheNoticeWithItsDefaultsAndTheCallersValues)
{
    // Nothing was served, and a notice that does not exist must not stop the function.
    ASSERT_EQ(check(), true) << "no activity";
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("channel_code")).toString(), QLatin1String(kCode));
    EXPECT_TRUE(logContains(QStringLiteral("where: pc_ambrel_app")));
    EXPECT_TRUE(QString::fromUtf8(server.requests().first().body).contains(QLatin1String(kCode)));
    // The log holds the caller's own map, here empty. The default source pc_ambrel_app is not
    // added to it.
    EXPECT_TRUE(logContains(QStringLiteral("norvane request no activity. runParams : {}.")));

    // Cleared so that the count of one below belongs to the second check alone.
    server.clearRequests();
    ASSERT_EQ(check({{"from", "ai_panel"}, {"reportInfo", QVariantMap{{"k", "v"}}}}), true);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(logContains(QStringLiteral("where: ai_panel")));
    // The keys stand in alphabetical order because a QVariantMap is sorted, whatever order the
    // caller wrote them in.
    EXPECT_TRUE(
        logContains(QStringLiteral("runParams : {\"from\":\"ai_panel\",\"reportInfo\":{\"k\":\"v\"}}.")));
}

TEST_F(AINotice, RefusalAndFailureLetTheFunctionGoOnWithoutADialog)
{
    // The fault takes precedence over the fixture served next. That notice has type 2, which would
    // answer false, so the expected true can come from the failure alone.
    server.setFault(QLatin1String(kCode), KNorvaneDevFault::httpStatus(500));
    serve(json(R"({"type": 2, "title": "t"})"));
    EXPECT_EQ(check({{"needRetry", false}}), true);
    EXPECT_TRUE(logContains(QStringLiteral("norvane network error. runParams :")));

    // With this edition value the check is refused before anything is sent, so the server sees no
    // request and the answer is again to go on.
    pt::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"), true);
    server.clearRequests();
    EXPECT_EQ(check(), true);
    EXPECT_TRUE(server.requests().isEmpty());
    // Neither the dialog runs nor the events were cleared in between, so these three lines cover
    // the failed check as well as the refused one.
    EXPECT_TRUE(pt::modalDialogRuns().isEmpty());
    EXPECT_TRUE(events.named("ai_blacklist_popup_show").isEmpty());
    EXPECT_TRUE(events.named("ai_blacklist_popup_click").isEmpty());
}

TEST_F(AINotice, StoppingNoticeFillsItsButtonsFromTheBackAndEscStops)
{
    serve(json(R"({"type": 2, "title": "AI is off", "content": "Your company turned AI off.",
                   "btns": [{"text": "Learn more", "jump_type": 1, "url": "https://e.test/why", "report_btn_name": "learn"},
                            {"text": "Close", "jump_type": 0, "report_btn_name": "close_btn"}]})"));
    // The themes are copied out while the dialog is alive, because the run records read later do
    // not offer its button objects.
    QStringList themes;
    pt::setModalDialogHook([&themes](KLiteContentDlg* dialog) {
        for (int i = 0; i < 2; ++i)
            themes.append(dialog->getDlgButton(i)->themeClass());
    });
    // No press is queued, so the dialog ends as Esc. The caller's reportInfo is passed along to
    // see which of its fields reach the events.
    EXPECT_EQ(check({{"reportInfo", QVariantMap{{"operation", "page"}, {"func", "ai_write"}}}}), false);
    EXPECT_EQ(themes, (QStringList{"KLiteButton_Text_Assist", "KLiteButton_General"}))
        << "the default button is the one drawn as primary";

    const auto runs = pt::modalDialogRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].title, QStringLiteral("AI is off"));
    EXPECT_EQ(runs[0].content, QStringLiteral("Your company turned AI off."));
    // Two elements fill the indexes from the back: "Learn more" goes to 1 and "Close" to 0. The
    // third place stays empty, and the first element, at index 1, is the default.
    EXPECT_EQ(runs[0].buttonTexts, (QStringList{"Close", "Learn more", QString()}));
    EXPECT_EQ(runs[0].defaultButton, 1);
    EXPECT_FALSE(runs[0].closeButtonVisible);
    EXPECT_TRUE(runs[0].hasTitleIcon) << "the warning icon";
    EXPECT_EQ(runs[0].themeClass, QStringLiteral("KLiteContentDlgNorvane"));
    EXPECT_EQ(runs[0].titleHitTestSize, QSize(420, 50));

    ASSERT_EQ(events.named("ai_blacklist_popup_show").size(), 1);
    // The show event has no operation of its own, so the caller's "page" appears here. In the
    // click event below the same key is taken by "esc".
    EXPECT_TRUE(hasExactFields(events.named("ai_blacklist_popup_show").first(), {{"popup_status", "forever"},
                                                                                 {"show_result", "success"},
                                                                                 {"number", "1"},
                                                                                 {"rp", "1"},
                                                                                 {"identity", "person"},
                                                                                 {"operation", "page"},
                                                                                 {"func", "ai_write"}}));
    ASSERT_EQ(events.named("ai_blacklist_popup_click").size(), 1);
    EXPECT_TRUE(hasExactFields(events.named("ai_blacklist_popup_click").first(), {{"popup_status", "forever"},
                                                                                  {"operation", "esc"},
                                                                                  {"rp", "1"},
                                                                                  {"identity", "person"},
                                                                                  {"func", "ai_write"}}))
        << "the caller's operation never replaces the notice's";
    // "Learn more" carries a web address, but Esc presses no button, so no page is opened.
    EXPECT_TRUE(pt::recordedProcessStarts().isEmpty());
}

TEST_F(AINotice, AButtonRunsItsActionAndIsReportedByItsName)
{
    serve(json(R"({"type": 1, "title": "t", "content": "c",
                   "btns": [{"text": "Upgrade", "jump_type": 1, "url": "https://e.test/buy", "report_btn_name": "buy"},
                            {"text": "Later", "report_btn_name": "later"},
                            {"text": "Why", "jump_type": 1, "url": "file:///etc/passwd", "report_btn_name": "why"},
                            {"text": "Fourth", "report_btn_name": "fourth"}]})"));
    pt::queueDialogPress(2); // "Upgrade": the first element, set last
    EXPECT_EQ(check(), false);
    // Of the four elements the first three are kept and placed backwards: "Upgrade" at 2, "Later"
    // at 1, "Why" at 0. "Fourth" is dropped.
    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_EQ(pt::modalDialogRuns()[0].buttonTexts, (QStringList{"Why", "Later", "Upgrade"}))
        << "three at most";
    EXPECT_EQ(pt::modalDialogRuns()[0].defaultButton, 2);
    ASSERT_EQ(pt::recordedProcessStarts().size(), 1) << "the page browser";
    EXPECT_EQ(fieldValue(events.named("ai_blacklist_popup_click").first(), "operation"),
              QStringLiteral("buy"));

    // A button whose address is no web address opens nothing, and is still reported.
    pt::queueDialogPress(0);
    EXPECT_EQ(check(), false);
    // The count runs over the whole test: the one start is still that of "Upgrade", and "Why" with
    // its file address added none.
    EXPECT_EQ(pt::recordedProcessStarts().size(), 1);
    EXPECT_EQ(fieldValue(events.named("ai_blacklist_popup_click").last(), "operation"),
              QStringLiteral("why"));
}

TEST_F(AINotice, WarningPausesForItsIntervalAndThenGoesOnAfterItsDialog)
{
    serve(json(R"({"type": 0, "pop_interval": 3600, "title": "Careful", "content": "c",
                   "btns": [{"text": "OK", "report_btn_name": "ok"}]})"));
    // Ten seconds after the last show lies well inside the pause of 3600, so the function goes on
    // without a dialog.
    setSetting("LastWarningPopTime", qlx::currentSecsSinceEpoch() - 10);
    EXPECT_EQ(check(), true);
    EXPECT_TRUE(pt::modalDialogRuns().isEmpty());
    EXPECT_TRUE(events.named("ai_blacklist_popup_show").isEmpty()) << "no report inside the pause";
    EXPECT_TRUE(logContains(QStringLiteral("warning type dialog no show, pop_interval : 3600")));

    // One second more than the pause, so the dialog is due again.
    setSetting("LastWarningPopTime", qlx::currentSecsSinceEpoch() - 3601);
    pt::queueDialogPress(0);
    // Taken before the check, so the stored time can equal it or lie after it, even when the clock
    // ticks during the dialog.
    const qint64 before = qlx::currentSecsSinceEpoch();
    // A warning answers true even after its dialog was shown, unlike types 1 to 3.
    EXPECT_EQ(check(), true);
    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_GE(setting("LastWarningPopTime").toLongLong(), before);
    // This spelling is the reported value, the same that typeName() gives for type 0, so it must
    // stay as it is.
    EXPECT_EQ(fieldValue(events.named("ai_blacklist_popup_show").first(), "popup_status"),
              QStringLiteral("waring"));
    EXPECT_EQ(fieldValue(events.named("ai_blacklist_popup_click").first(), "operation"),
              QStringLiteral("ok"));

    // Right after it, the pause holds again.
    EXPECT_EQ(check(), true);
    EXPECT_EQ(pt::modalDialogRuns().size(), 1);
}

TEST_F(AINotice, HugeOrNegativePausesNeitherOverflowNorHold)
{
    // The pause is just below the largest qint64, about 9.22e18. Added to the last show of 2^62,
    // about 4.6e18, it would overflow, and a wrapped sum could look like a pause long over.
    serve(json(R"({"type": 0, "pop_interval": 9.2e18, "title": "t"})"));
    setSetting("LastWarningPopTime", qint64(1) << 62);
    EXPECT_EQ(check(), true);
    EXPECT_TRUE(pt::modalDialogRuns().isEmpty()) << "a last show in the future is inside any pause";

    serve(json(R"({"type": 0, "pop_interval": -50, "title": "t"})"));
    // The last show is set to this very second, so any pause of more than a moment would still
    // hold. The dialog appears because -50 holds nothing.
    setSetting("LastWarningPopTime", qlx::currentSecsSinceEpoch());
    EXPECT_EQ(check(), true);
    EXPECT_EQ(pt::modalDialogRuns().size(), 1) << "a negative pause is none";
}

TEST_F(AINotice, DailyCountsStartAgainOnANewDayAndAreKeptWithoutDataCollection)
{
    serve(json(R"({"type": 1, "title": "t"})"));
    // Days are counted as whole multiples of 86400 seconds since the epoch, so a new day begins at
    // midnight UTC and not at local midnight.
    const QString today = QString::number(qlx::currentSecsSinceEpoch() / 86400);
    const QString yesterday = QString::number(qlx::currentSecsSinceEpoch() / 86400 - 1);
    // Had yesterday's 5 been carried over, the first show below would be reported as number 6 and
    // not 1.
    setSetting("PopupNumInfo",
               QStringLiteral("{\"%1\": {\"short_term\": 5, \"forever\": 2}}").arg(yesterday));

    EXPECT_EQ(check(), false);
    EXPECT_EQ(check(), false);
    const auto shows = events.named("ai_blacklist_popup_show");
    ASSERT_EQ(shows.size(), 2);
    EXPECT_EQ(fieldValue(shows[0], "number"), QStringLiteral("1"));
    EXPECT_EQ(fieldValue(shows[1], "number"), QStringLiteral("2"));
    {
        // Data collection is off until the closing brace. The third show is therefore counted and
        // displayed but not reported.
        NoDataCollection off;
        EXPECT_EQ(check(), false);
    }
    EXPECT_EQ(events.named("ai_blacklist_popup_show").size(), 2);
    EXPECT_EQ(pt::modalDialogRuns().size(), 3) << "the dialog does not need the client";
    const QJsonObject stored = QJsonDocument::fromJson(setting("PopupNumInfo").toString().toUtf8()).object();
    // The whole object is compared: yesterday's entry is gone, and 3 includes the show that was
    // not reported.
    EXPECT_EQ(stored, (QJsonObject{{today, QJsonObject{{"short_term", 3}}}}));
}

TEST_F(AINotice, ADialogDestroyedBeforeItFinishedStillAnswersOnce)
{
    serve(json(R"({"type": 3, "title": "t", "btns": [{"text": "OK", "report_btn_name": "ok"}]})"));
    // The dialog disappears in the middle of its own run, so no button result can be read from it.
    // The notice treats this as Esc and still stops the function.
    pt::setModalDialogHook([](KLiteContentDlg* dialog) { delete dialog; });
    EXPECT_EQ(check(), false);
    ASSERT_EQ(events.named("ai_blacklist_popup_click").size(), 1);
    EXPECT_EQ(fieldValue(events.named("ai_blacklist_popup_click").first(), "operation"),
              QStringLiteral("esc"));
    EXPECT_EQ(fieldValue(events.named("ai_blacklist_popup_click").first(), "popup_status"),
              QStringLiteral("privilege_limit"));
}

TEST_F(AINotice, HugeTextsFromTheServerAreCutBeforeTheDialogShowsThem)
{
    // A megabyte each: the local server serves fixtures of 4 MB at most.
    const QString huge(1024 * 1024, QLatin1Char('x'));
    serve(QJsonObject{{"type", 2},
                      {"title", huge},
                      {"content", huge},
                      {"btns", QJsonArray{QJsonObject{{"text", huge}, {"report_btn_name", "ok"}}}}});
    EXPECT_EQ(check({{"needRetry", false}}), false);
    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    const pt::ModalDialogRun run = pt::modalDialogRuns().first();
    // The cut keeps kLongestDialogText characters and adds an ellipsis, so the shown text is one
    // character longer than that limit.
    const QString cut = huge.left(kLongestDialogText) + QChar(0x2026);
    EXPECT_EQ(run.title, cut);
    EXPECT_EQ(run.content, cut);
    EXPECT_EQ(run.buttonTexts.value(0), cut);
}

TEST_F(AINotice, TypeNames)
{
    // Numbers outside 0 to 3, here 4 and -1, fall back to the name of type 0.
    const QList<QPair<int, const char*>> rows = {{0, "waring"},          {1, "short_term"}, {2, "forever"},
                                                 {3, "privilege_limit"}, {4, "waring"},     {-1, "waring"}};
    for (const auto& row : rows)
        EXPECT_EQ(KAIPrivilegeNotice::typeName(row.first), QString::fromLatin1(row.second)) << row.first;
}

TEST_F(AINotice, HostsCheckWaitsForTheDialogAndReturnsAfterOneTurnWhenRefused)
{
    Ambrel::IKPrivilegeHandler* privilege = createHandlerGetter()->getPrivilegeHandler();
    serve(json(R"({"type": 2, "title": "t", "btns": [{"text": "OK", "report_btn_name": "ok"}]})"));
    pt::queueDialogPress(0);
    // This call returns the answer itself and not through a callback, so it comes back only after
    // the dialog has closed, with false for type 2.
    EXPECT_FALSE(privilege->checkAIPrivilegeForbid(QVariantMap()));
    EXPECT_EQ(pt::modalDialogRuns().size(), 1);

    pt::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"), true);
    bool turned = false;
    // A zero timer can fire only if the event loop runs during the next call. It shows that even a
    // refused check waits for its later answer.
    QTimer::singleShot(0, [&turned] { turned = true; });
    EXPECT_TRUE(privilege->checkAIPrivilegeForbid(QVariantMap()));
    EXPECT_TRUE(turned);
}

} // namespace
