// The JS handler's information and reminder dialogs: what they show, what they
// report, the jumps of their button, and the answer to the caller's object.

#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "webbridge/kjobjnorvanehandler.h"

#include "knorvanedevfixtures.h"
#include "knorvanedevserver.h"
#include "testing/dialogtesting.h"
#include "testing/editiontesting.h"
#include "testing/hosttesting.h"
#include "testing/processtesting.h"
#include "testing/webdialogtesting.h"
#include "vmolite/web/kxcommonwebwidget.h"
#include "vmolite/widgets/klitecontentdlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QWidget>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

// Text that does not parse, or whose top level is no object, gives an empty object instead of an
// error. A typo in a literal therefore acts like an empty configuration.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The caller's object a reminder answers.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // A list rather than the last value, so that a missing call and a doubled one both show.
    QList<int> results;

public Q_SLOTS:
    // Reached by the name "onResult" that callbackExtra passes as text, so a rename here breaks
    // the tests at run time and not at compile time.
    void onResult(int result) { results.append(result); }
};

// Catches what the desktop would open.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // setUrlHandler is given this slot's name as a string, and Qt calls it with the URL instead of
    // opening anything.
    void open(const QUrl& url) { opened.append(url); }
};

// The width is text and the height a number because both forms are accepted; the web dialog has to
// come out as 480 by 300.
const char kInnerConfig[] = R"({"title": "AI writing", "desc": "Ask for more", "button_config": {
    "button_text": "Get more", "jump_type": "innerurl",
    "innerurl": {"link": "https://pages.example.test/more", "width": "480", "height": 300}}})";

// Base of all the tests here. It closes the ways out of the process: program starts are disabled,
// dialogs are driven by queued presses, and opened addresses land in desktop. Tests then look at
// what was recorded.
class ReminderDialogs : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        pt::setProcessStartEnabled(false);
        pt::setModalDialogsDriven(true);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
        // File links are caught as well, so that one which wrongly got through would be recorded
        // and fail a test rather than open on the machine.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    }

    void TearDown() override
    {
        // The handlers point at desktop, a member of this fixture, so they are withdrawn while it
        // still exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Delivers what is still queued before the widgets and the handler are taken away.
        drainPostedEvents();
        for (const auto& record : pt::webWidgets())
            delete record.widget.data();
        // The handler is one shared instance. Destroying it keeps its state from reaching the next
        // test.
        KJObjNorVaneHandler::instance()->destroy();
        AmbrelTest::TearDown();
    }

    KJObjNorVaneHandler* handler() { return KJObjNorVaneHandler::instance(); }

    // The callback travels as a QObject pointer in a QVariant plus a bare slot name without
    // signature; csource is the value the events are expected to repeat.
    QVariantMap callbackExtra(QObject* object)
    {
        return {{"csource", "ai_write"},
                {"callBackObject", QVariant::fromValue(object)},
                {"callBackFunc", "onResult"}};
    }

    EventCapture events;
    DesktopOpener desktop;
};

TEST_F(ReminderDialogs, EmptyAnswerShowsTheDefaultReminderReportsItAndAnswersTheCallerLater)
{
    QWidget mainWindow;
    pt::setMainWindow(&mainWindow);
    Receiver receiver;
    // Queued before the call because the dialog runs inside handleInsufficientNorVaneConfig, which
    // returns only after it has closed.
    pt::queueDialogPress(pt::kDialogPressEsc);

    // The empty list is what selects the built-in reminder. Status 254 appears again in the log
    // line checked below.
    handler()->handleInsufficientNorVaneConfig(NorVaneStatus(254), {}, callbackExtra(&receiver));

    const auto runs = pt::modalDialogRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].title, QStringLiteral("Insufficient privilege"));
    EXPECT_EQ(runs[0].content, QStringLiteral("Function unavailable due to insufficient AI privilege."));
    EXPECT_EQ(runs[0].buttonTexts[0], QString()) << "no button text hides buttons 0 and 2";
    EXPECT_EQ(runs[0].buttonTexts[2], QString());
    EXPECT_EQ(runs[0].themeClass, QStringLiteral("KLiteContentDlgNorvane"));
    EXPECT_EQ(runs[0].iconType, 0);
    EXPECT_TRUE(runs[0].hasParent);
    EXPECT_TRUE(runs[0].titleHitTest);
    EXPECT_EQ(runs[0].titleHitTestSize, QSize(420, 50));
    EXPECT_TRUE(
        logContains(QStringLiteral("KJObjNorVaneHandler::createNorVaneInfoDlg data has no button_config")));
    EXPECT_TRUE(logContains(QStringLiteral(
        "KJObjNorVaneHandler::handleInsufficientNorVaneConfig norvane data is empty. norvane status : 254. "
        "dataList size : 0. dlgData : {}")));
    EXPECT_TRUE(logContains(QStringLiteral("load default norvane data:{\"desc\":")));

    // The complete field set, compared exactly, so an added field fails as much as a lost one. The
    // reported text is the title and the description joined by an underscore. The button fields
    // are present but empty, since the default reminder has no button_config.
    const EventFields shown = {{"remind_pop_style", "pop-up"},
                               {"comp", QCoreApplication::applicationName()},
                               {"rp", "1"},
                               {"platform", "pc"},
                               {"remind_button_jump_type", ""},
                               {"csource", "ai_write"},
                               {"remind_url", ""},
                               {"remind_content_writing",
                                "Insufficient privilege_Function unavailable due to "
                                "insufficient AI privilege."},
                               {"remind_button_writing", ""}};
    ASSERT_EQ(events.named("ai_remind").size(), 1);
    EXPECT_TRUE(hasExactFields(events.named("ai_remind").first(), shown));
    // The click event repeats every field of the first event and adds click_btn, which is "close"
    // for Esc.
    EventFields clicked = shown;
    clicked.append(qMakePair(QStringLiteral("click_btn"), QStringLiteral("close")));
    ASSERT_EQ(events.named("ai_remindclick").size(), 1);
    const CapturedEvent click = events.named("ai_remindclick").first();
    EXPECT_TRUE(hasExactFields(click, clicked));
    EXPECT_EQ(click.first, 0u);
    EXPECT_EQ(click.second, 0u);
    EXPECT_EQ(click.probability, 1.0);
    EXPECT_TRUE(click.flag);

    EXPECT_TRUE(receiver.results.isEmpty()) << "queued, never inside the call";
    // The answer 0, for a dialog that was not accepted, arrives only once the event queue runs.
    drainPostedEvents();
    EXPECT_EQ(receiver.results, QList<int>{0});
}

TEST_F(ReminderDialogs, AcceptingAnInnerLinkOpensTheWebDialogOfItsSizeAndReportOverridesWin)
{
    Receiver receiver;
    QVariantMap extra = callbackExtra(&receiver);
    // report_info is merged into the events: "rp" replaces the usual "1" seen in the default
    // reminder, and the number 3 is reported as the text "3".
    extra.insert("report_info", QVariantMap{{"rp", "7"}, {"scene", 3}});
    pt::queueDialogPress(0);

    // Two configurations are passed and only the first is shown: one dialog runs, titled "AI
    // writing", and the one titled "x" never appears.
    handler()->handleInsufficientNorVaneConfig(NorVaneStatus(0),
                                               {json(kInnerConfig), json("{\"title\": \"x\"}")}, extra);

    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_EQ(pt::modalDialogRuns()[0].title, QStringLiteral("AI writing"));
    EXPECT_EQ(pt::modalDialogRuns()[0].buttonTexts[0], QStringLiteral("Get more"));
    const auto widgets = pt::webWidgets();
    ASSERT_EQ(widgets.size(), 1);
    EXPECT_EQ(widgets[0].width, 480);
    EXPECT_EQ(widgets[0].height, 300);
    // The two flags, the number and the name are fixed by the jump. WebDialogTest::open() builds
    // its dialog with the same values, so a change here belongs there too.
    EXPECT_TRUE(widgets[0].flag1);
    EXPECT_FALSE(widgets[0].flag2);
    EXPECT_EQ(widgets[0].number, 10);
    EXPECT_EQ(widgets[0].url, QStringLiteral("https://pages.example.test/more"));
    EXPECT_TRUE(widgets[0].params.isEmpty());
    EXPECT_EQ(widgets[0].name, QStringLiteral("wyvenor_norvane"));
    EXPECT_TRUE(widgets[0].initFlag);
    EXPECT_EQ(widgets[0].shown, 1);
    ASSERT_EQ(pt::platformApiRegistrations().size(), 1);

    for (const char* name : {"ai_remind", "ai_remindclick"}) {
        ASSERT_EQ(events.named(name).size(), 1) << name;
        const CapturedEvent event = events.named(name).first();
        // fieldValues returns each occurrence of the name, so a list of just "7" proves the
        // default was replaced and not followed by a second "rp".
        EXPECT_EQ(fieldValues(event, "rp"), QStringList{"7"}) << name;
        EXPECT_EQ(fieldValue(event, "scene"), QStringLiteral("3"));
        EXPECT_EQ(fieldValue(event, "remind_url"), QStringLiteral("https://pages.example.test/more"));
        EXPECT_EQ(fieldValue(event, "remind_button_jump_type"), QStringLiteral("innerurl"));
        EXPECT_EQ(fieldValue(event, "remind_button_writing"), QStringLiteral("Get more"));
    }
    EXPECT_EQ(fieldValue(events.named("ai_remindclick").first(), "click_btn"), QStringLiteral("confirm"));
    // The click text belongs to the click event alone.
    EXPECT_EQ(fieldValue(events.named("ai_remind").first(), "click_btn"), QString());
    drainPostedEvents();
    // An accepted dialog answers 1, where a closed one answers 0.
    EXPECT_EQ(receiver.results, QList<int>{1});
}

TEST_F(ReminderDialogs, ClickTextsFollowTheButtonThatClosedTheDialog)
{
    const QJsonObject config = json(R"({"title": "t", "desc": "d", "button_config": {"button_text": "Go",
                                        "jump_type": "out_browser_mode", "link": "https://example.test/go"}})");
    struct Row
    {
        int press;
        const char* click;
        int result;
        int opened;
    };
    // Press 0 accepts: "confirm", result 1 and one address opened. Esc closes: "close", result 0
    // and nothing opened.
    for (const Row& row : {Row{0, "confirm", 1, 1}, Row{pt::kDialogPressEsc, "close", 0, 0}}) {
        SCOPED_TRACE(row.click);
        // Both rows share one fixture, so the records of the first are dropped; otherwise the
        // second would find two click events.
        events.clear();
        desktop.opened.clear();
        // A new receiver for each row. It must outlive the drain below, since its answer is
        // delivered there.
        Receiver receiver;
        pt::queueDialogPress(row.press);
        handler()->handleInsufficientNorVaneConfig(NorVaneStatus(0), {config}, callbackExtra(&receiver));
        ASSERT_EQ(events.named("ai_remindclick").size(), 1);
        EXPECT_EQ(fieldValue(events.named("ai_remindclick").first(), "click_btn"),
                  QString::fromLatin1(row.click));
        EXPECT_EQ(fieldValue(events.named("ai_remindclick").first(), "remind_url"), QString())
            << "the desktop jump names no address";
        drainPostedEvents();
        EXPECT_EQ(receiver.results, QList<int>{row.result});
        EXPECT_EQ(desktop.opened.size(), row.opened);
    }
}

TEST_F(ReminderDialogs, TitlesAndTextsShowAsPlainTextAndOnlyAWebIconLinkReachesTheAppManager)
{
    int formats = -1;
    // The format is read while the dialog exists, because the recorded run does not carry it. The
    // start value -1 would remain if the hook never ran.
    pt::setModalDialogHook([&formats](KLiteContentDlg* dialog) { formats = int(dialog->textFormat()); });
    handler()->createNorVaneInfoDialog(json(R"({"title": "<b>bold</b>", "desc": "<img src=x>",
                                                "icon_link": "https://cdn.example.test/a/ai-icon.png"})"));
    drainPostedEvents();
    EXPECT_EQ(formats, int(Qt::PlainText));
    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_EQ(pt::modalDialogRuns()[0].title, QStringLiteral("<b>bold</b>"));
    EXPECT_TRUE(pt::modalDialogRuns()[0].hasTitleIcon);
    // The icon's key is the handler's name, an underscore and the file name without its extension:
    // ".../a/ai-icon.png" gives "KJObjNorVaneHandler_ai-icon".
    EXPECT_EQ(pt::recordedIconUrls(),
              (QList<QPair<QString, QString>>{
                  {"KJObjNorVaneHandler_ai-icon", "https://cdn.example.test/a/ai-icon.png"}}));

    handler()->createNorVaneInfoDialog(json(R"({"title": "t", "icon_link": "file:///etc/icon.png"})"));
    drainPostedEvents();
    // The records add up over both dialogs, so 1 is still the web icon of the first.
    EXPECT_EQ(pt::recordedIconUrls().size(), 1) << "a file link never reaches the manager";
}

TEST_F(ReminderDialogs, CreateTakesItsExtraFromTheConfigurationsExtraData)
{
    // This entry point has no separate extra argument, so the configuration's own extraData takes
    // that part: csource and the members of report_info end up in the event.
    handler()->createNorVaneInfoDialog(json(R"({"title": "t", "desc": "d",
        "extraData": {"csource": "from_page", "report_info": {"pos": "bar"}}})"));
    ASSERT_EQ(events.named("ai_remind").size(), 1);
    EXPECT_EQ(fieldValue(events.named("ai_remind").first(), "csource"), QStringLiteral("from_page"));
    EXPECT_EQ(fieldValue(events.named("ai_remind").first(), "pos"), QStringLiteral("bar"));
}

TEST_F(ReminderDialogs, CallbackIsCalledOnlyOnAnObjectThatIsStillThere)
{
    struct Row
    {
        const char* name;
        QVariantMap extra;
    };
    // On the heap, so that the hook below can delete it in the middle of a dialog.
    auto* gone = new Receiver;
    Receiver kept;
    // Four callbacks that cannot be carried out. The last one names a slot every QObject has, but
    // deleteLater takes no int; calling it would schedule the deletion of kept, which lives on the
    // stack.
    const QList<Row> rows = {
        {"function without object", {{"callBackFunc", "onResult"}}},
        {"object that is no QObject",
         {{"callBackObject", QStringLiteral("0x1234")}, {"callBackFunc", "onResult"}}},
        {"object without function", {{"callBackObject", QVariant::fromValue(&kept)}}},
        {"unknown slot", {{"callBackObject", QVariant::fromValue(&kept)}, {"callBackFunc", "deleteLater"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        handler()->handleInsufficientNorVaneConfig(NorVaneStatus(254), {}, row.extra);
        drainPostedEvents();
    }
    EXPECT_TRUE(kept.results.isEmpty());

    // Deleted while the dialog is open: nothing is called on it.
    pt::setModalDialogHook([gone](KLiteContentDlg*) { delete gone; });
    // The pointer is valid when the call starts and dangling by the time the answer is due, so the
    // handler has to notice the deletion while its dialog runs.
    handler()->handleInsufficientNorVaneConfig(NorVaneStatus(254), {}, callbackExtra(gone));
    drainPostedEvents();
    // An unusable callback does not suppress the report: four rows and the deleted receiver make
    // five click events.
    EXPECT_EQ(events.named("ai_remindclick").size(), rows.size() + 1);
}

TEST_F(ReminderDialogs, ADialogDeletedWhileItRunsCountsAsClosed)
{
    Receiver receiver;
    // This press would accept the dialog, but the hook deletes the dialog first, and the deletion
    // wins: the outcome is "close" and 0.
    pt::queueDialogPress(0);
    pt::setModalDialogHook([](KLiteContentDlg* dialog) { delete dialog; });
    handler()->handleInsufficientNorVaneConfig(NorVaneStatus(0), {json(kInnerConfig)},
                                               callbackExtra(&receiver));
    drainPostedEvents();
    EXPECT_TRUE(pt::webWidgets().isEmpty()) << "no jump without an accepted dialog";
    ASSERT_EQ(events.named("ai_remindclick").size(), 1);
    EXPECT_EQ(fieldValue(events.named("ai_remindclick").first(), "click_btn"), QStringLiteral("close"));
    EXPECT_EQ(receiver.results, QList<int>{0});
}

// ---- jumps ----

struct Jump
{
    const char* name;
    // The object normally found under button_config, given directly to the step that follows an
    // accepted dialog.
    const char* button;
    int webDialogs;
    // Width and height are compared only if a web dialog is expected. A 0 is passed on as it is
    // and makes the dialog take its default size.
    int width;
    int height;
    // Counts the starts that were recorded; with starting disabled in SetUp, nothing is actually
    // launched.
    int launches;
    int desktopOpens;
};

// GoogleTest finds this overload through the argument's type and prints the row's name in
// failures; otherwise it would dump the bytes of the struct.
void PrintTo(const Jump& row, std::ostream* os)
{
    *os << row.name;
}

// The base already derives from a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class Jumps : public ReminderDialogs, public ::testing::WithParamInterface<Jump>
{
};

TEST_P(Jumps, RunWhatTheButtonNamesAndRefuseWhatIsNoWebAddress)
{
    const Jump& row = GetParam();
    // Skips the dialog and runs the jump alone. The empty extra means there is no caller to
    // answer.
    handler()->afterClickNorVaneInfoDialog(json(row.button), QVariantMap());
    drainPostedEvents();
    const auto widgets = pt::webWidgets();
    // Stops the test on a mismatch, so that widgets[0] is never read from an empty list.
    ASSERT_EQ(widgets.size(), row.webDialogs);
    if (row.webDialogs == 1) {
        EXPECT_EQ(widgets[0].width, row.width);
        EXPECT_EQ(widgets[0].height, row.height);
    }
    // Checked for each row, including those that expect 0, so a jump that takes the wrong route
    // fails as well.
    EXPECT_EQ(pt::recordedProcessStarts().size(), row.launches);
    EXPECT_EQ(desktop.opened.size(), row.desktopOpens);
}

// Sizes may be text or numbers. 4096 and 1 pass unchanged; 5000 and "-3" become 0 without refusing
// the jump. "48px" is not read as 48, and true is not read as 1. The inner jump takes its link
// from the innerurl member, while both browser jumps take the top-level link and ignore one in a
// member. Script and file links lead nowhere on the routes tried with them.
const Jump kJumps[] = {
    Jump{
        "inner_sizes_as_text_and_number",
        R"({"jump_type": "innerurl", "innerurl": {"link": "https://e.test/p", "width": "480", "height": 300}})",
        1, 480, 300, 0, 0},
    Jump{
        "inner_sizes_outside_bounds_take_the_default",
        R"({"jump_type": "innerurl", "innerurl": {"link": "https://e.test/p", "width": 5000, "height": "-3"}})",
        1, 0, 0, 0, 0},
    Jump{
        "inner_sizes_that_are_no_numbers",
        R"({"jump_type": "innerurl", "innerurl": {"link": "https://e.test/p", "width": "48px", "height": true}})",
        1, 0, 0, 0, 0},
    Jump{
        "inner_bounds_included",
        R"({"jump_type": "innerurl", "innerurl": {"link": "https://e.test/p", "width": "4096", "height": 1}})",
        1, 4096, 1, 0, 0},
    Jump{"inner_script_link_refused",
         R"({"jump_type": "innerurl", "innerurl": {"link": "javascript:void 0"}})", 0, 0, 0, 0, 0},
    Jump{"inner_file_link_refused",
         R"({"jump_type": "innerurl", "innerurl": {"link": "file:///etc/passwd"}})", 0, 0, 0, 0, 0},
    Jump{
        "page_browser_takes_the_top_link",
        R"({"jump_type": "in_browser_mode", "link": "https://e.test/buy", "in_browser_mode": {"link": "x"}})",
        0, 0, 0, 1, 0},
    Jump{"page_browser_ignores_a_member_link",
         R"({"jump_type": "in_browser_mode", "in_browser_mode": {"link": "https://e.test/buy"}})", 0, 0, 0, 0,
         0},
    Jump{"page_browser_refuses_a_file", R"({"jump_type": "in_browser_mode", "link": "file:///etc/passwd"})",
         0, 0, 0, 0, 0},
    Jump{"desktop_opens_a_web_address", R"({"jump_type": "out_browser_mode", "link": "https://e.test/x"})", 0,
         0, 0, 0, 1},
    Jump{"desktop_refuses_a_file", R"({"jump_type": "out_browser_mode", "link": "file:///etc/passwd"})", 0, 0,
         0, 0, 0},
    Jump{"unknown_jump_does_nothing", R"({"jump_type": "elsewhere", "link": "https://e.test/x"})", 0, 0, 0, 0,
         0}};

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, Jumps, ::testing::ValuesIn(kJumps),
                         [](const ::testing::TestParamInfo<Jump>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ReminderDialogs, AnInnerLinkTooLongToShowIsNotOpened)
{
    const QString link = QStringLiteral("https://e.test/") + QString(1024 * 1024, QLatin1Char('p'));
    handler()->afterClickNorVaneInfoDialog(
        QJsonObject{{"jump_type", "innerurl"}, {"innerurl", QJsonObject{{"link", link}}}}, QVariantMap());
    drainPostedEvents();
    EXPECT_TRUE(pt::webWidgets().isEmpty());
    EXPECT_TRUE(logContains(QStringLiteral("inner link too long length: 1048591")));
}

// ---- the reminder's request ----

class ReminderRequest : public ReminderDialogs
{
protected:
    void SetUp() override
    {
        // The base goes first, so the domain set below is applied on top of the common test setup.
        // The server must be listening before its address is handed out.
        ReminderDialogs::SetUp();
        server.setFixturesFolder(KNorvaneDevFixtures::defaultFolder());
        ASSERT_TRUE(server.listen());
        pt::setDomainUrl(QStringLiteral("norvane"), server.url().toString());
    }

    KNorvaneDevServer server;
};

TEST_F(ReminderRequest, TheAnswerShowsTheReminderAndOnlyThePaySourceLeavesTheModule)
{
    Receiver receiver;
    QVariantMap extra = callbackExtra(&receiver);
    // Two extras with opposite fates: pay_source is to be copied into the request body, while
    // "version" matches a field of the body and must not replace it.
    extra.insert("pay_source", "shop");
    extra.insert("version", "9.9");
    ASSERT_TRUE(handler()->getInsufficientNorVaneConfig(QStringLiteral("AMBRNONE01"), QStringLiteral("web"),
                                                        extra, true, 0, QVariantMap(), false));
    // The request really goes to the local server, so the answer needs a running event loop. The
    // receiver is called after the dialog has closed, which makes it the last thing to wait for.
    ASSERT_TRUE(waitUntil([&] { return !receiver.results.isEmpty(); }, 15000));
    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_EQ(pt::modalDialogRuns()[0].title, QStringLiteral("Insufficient privilege")) << "no activity";
    ASSERT_FALSE(server.requests().isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("pay_source")).toString(), QStringLiteral("shop"));
    // What serves the callback and the reports stays in the process and is not sent.
    for (const char* key : {"callBackObject", "callBackFunc", "csource"})
        EXPECT_FALSE(body.contains(QLatin1String(key))) << key;
    EXPECT_NE(body.value(QStringLiteral("version")).toString(), QStringLiteral("9.9"));
}

TEST_F(ReminderRequest, ARefusedRequestShowsNothing)
{
    pt::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"), true);
    Receiver receiver;
    EXPECT_FALSE(handler()->getInsufficientNorVaneConfig(
        QStringLiteral("AMBRDLG001"), QString(), callbackExtra(&receiver), false, 0, QVariantMap(), true));
    // Not taken: no answer can come, only what was queued.
    drainPostedEvents();
    EXPECT_TRUE(pt::modalDialogRuns().isEmpty());
    EXPECT_TRUE(receiver.results.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace

#include "reminderdialogs_test.moc"
