// `ambrel-host show`: a tip of each built kind through the exported panel
// manager on the bundled fixtures, one answer line per answer, exit 0 only for
// exactly one answer.

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/samplehostrun.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace testsupport;

namespace {

class SampleHostShow : public AmbrelTest
{
public:
    // The host's two streams stay apart here: answers and pages are parsed from its standard
    // output, while `err` keeps the raw progress text in which the tests look for steps and
    // messages.
    struct Run
    {
        int exitCode = -1;
        QList<QJsonObject> answers;
        QStringList pages; // the "page <address>" lines
        QByteArray err;
    };

    // Uses the test's own home, so several runs in one test see what the earlier ones left there,
    // including how often a channel has already been shown. Tests that need a clean count pass a
    // fresh home to the other overload.
    Run show(const QStringList& arguments) { return show(homePath(), arguments); }

    Run show(const QString& home, const QStringList& arguments)
    {
        Run run;
        // The tip's own 1000 ms for its configuration is not what these runs test: a loaded machine
        // may take longer to answer.
        QStringList options = arguments;
        if (!options.contains(QStringLiteral("--tip-timeout")))
            options << QStringLiteral("--tip-timeout") << QString::number(kSampleHostTimeoutMs);
        const HostRun host = runSampleHost(home, QStringList{QStringLiteral("show")} + options);
        run.err = host.err;
        run.exitCode = host.exitCode;
        for (const QByteArray& line : host.out.split('\n')) {
            if (line.startsWith("page "))
                run.pages.append(QString::fromUtf8(line.mid(5).trimmed()));
            else if (!line.trimmed().isEmpty())
                run.answers.append(QJsonDocument::fromJson(line).object());
        }
        return run;
    }
};

TEST_F(SampleHostShow, EachTipKindAnswersExactlyOnce)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* key;
        int result;
    };
    const Case cases[] = {
        {"native window", {"AMBRWGT001"}, "AMBRWGT001", 0},
        // The host closes each tip once it is on screen.
        {"survey pop-up closed by the host", {"AMBRPOP001", "--type", "3", "--close", "0"}, "AMBRPOP001", 2},
        {"toast closed by the host", {"AMBRTST001", "--type", "0", "--close", "0"}, "AMBRTST001", 2},
        {"text link closed by the host", {"AMBRTXL001", "--type", "4", "--close", "0"}, "AMBRTXL001", 2},
        {"no such channel", {"AMBRNONE01", "--type", "0"}, "AMBRNONE01", -996},
        {"empty key", {"AMBRWGT001", "--key", ""}, "", -998},
        {"no type", {"AMBRWGT001", "--type", "-1"}, "AMBRWGT001", -995},
    };
    for (const Case& c : cases) {
        const Run run = show(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.err.constData();
        ASSERT_EQ(run.answers.size(), 1) << c.name;
        EXPECT_EQ(run.answers.first().value("key").toString(), QLatin1String(c.key)) << c.name;
        EXPECT_EQ(run.answers.first().value("result").toInt(), c.result) << c.name;
    }
}

// Acts on a toast or text link click its named buttons; one home per test, as the
// bundled channels allow only a few shows.
TEST_F(SampleHostShow, ActsOnAToastOrTextLinkClickItsButtons)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* key;
        int result;
    };
    // Result 1 stands for a click on the tip's button and 2 for its close. The second case plays
    // both acts but expects one answer, 2, because the close came first.
    const Case cases[] = {
        {"toast's operation button", {"AMBRTST001", "--type", "0", "--act", "button"}, "AMBRTST001", 1},
        {"toast's close button, then its button",
         {"AMBRTST001", "--type", "0", "--act", "close", "--act", "button"},
         "AMBRTST001",
         2},
        {"text link's icon", {"AMBRTXL001", "--type", "4", "--act", "button"}, "AMBRTXL001", 1},
        {"text link's close button", {"AMBRTXL001", "--type", "4", "--act", "close"}, "AMBRTXL001", 2},
    };
    for (const Case& c : cases) {
        const Run run = show(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.err.constData();
        ASSERT_EQ(run.answers.size(), 1) << c.name;
        EXPECT_EQ(run.answers.first().value("key").toString(), QLatin1String(c.key)) << c.name;
        EXPECT_EQ(run.answers.first().value("result").toInt(), c.result) << c.name;
    }
}

TEST_F(SampleHostShow, NativeWindowReachesTheHostWindow)
{
    // No act and no screenshot: the error stream alone has to show that the host was given the
    // window.
    const Run run = show({"AMBRWGT001"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("widget delivered: KOperationWnd")) << run.err.constData();
}

// Colours of the bundled widget tip AMBRWGT002: its button (theme "KOperationWnd_Btn"), its
// crown icon and its picture (an orange band over a dark pattern).
const QRgb kButtonBackground = qRgb(0xFF, 0xF6, 0xE8);
// Text edges are blended with the background, so few pixels keep the pure colour; the check on
// this one asks for more than 5 only.
const QRgb kButtonText = qRgb(0xA3, 0x54, 0x00);
const QRgb kIconGold = qRgb(245, 160, 30);
// Band and crown gold are close but distinct: they differ by 17 in green and 12 in blue, so with
// the limit of 12 neither exact colour counts as the other.
const QRgb kPictureBand = qRgb(252, 143, 42);
// This dark tone tells whether the picture has popped up. It is counted below the window only,
// since the button may have the same picture behind it.
const QRgb kPicturePattern = qRgb(30, 30, 40);
// Below the host window's label and the button: where the picture pops up.
const QRect kBelowTheWindow(0, 80, 800, 420);

TEST_F(SampleHostShow, ScreenshotShowsTheWindowWithItsIconAndTextOnceItIsOnScreen)
{
    const QString file = homePath() + QStringLiteral("/shot.png");
    // No --act is given, so the picture has to show the tip as it first appears.
    const Run run = show({"AMBRWGT002", "--screenshot", file});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("widget delivered: KOperationWnd")) << run.err.constData();
    QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    // kBelowTheWindow relies on this size: it starts at row 80 and its 420 rows end at the
    // window's bottom edge, 80 + 420 = 500.
    EXPECT_EQ(shot.size(), QSize(800, 500));
    // The counts are lower bounds rather than exact numbers, which leaves room for differences in
    // fonts and edge smoothing between machines.
    EXPECT_GT(pixelsNear(shot, kButtonBackground), 500); // the button, downloaded picture behind it
    EXPECT_GT(pixelsNear(shot, kIconGold), 20);          // the icon from the server
    EXPECT_GT(pixelsNear(shot, kButtonText), 5);         // its text
    EXPECT_EQ(pixelsNear(shot, kPicturePattern, kBelowTheWindow), 0); // no pop-up before a click
}

TEST_F(SampleHostShow, ButtonActPopsUpThePictureAndCloseActClosesIt)
{
    const QString file = homePath() + QStringLiteral("/popup.png");
    // The button is clicked before the screenshot is due, so the same area that must hold no
    // pattern pixels without a click now has to hold more than 2000.
    const Run opened = show({"AMBRWGT002", "--act", "button", "--screenshot", file});
    ASSERT_EQ(opened.exitCode, 0) << opened.err.constData();
    EXPECT_TRUE(opened.err.contains("act button: clicked KLiteButton")) << opened.err.constData();
    EXPECT_TRUE(opened.err.contains("pop-up shown: KLitePopupPicWidget 170x190")) << opened.err.constData();
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(pixelsNear(shot, kPicturePattern, kBelowTheWindow), 2000);
    EXPECT_GT(pixelsNear(shot, kPictureBand), 200);

    // A second run on the same home that writes to the same file. The pop-up has to be opened
    // again first, because the close act is meant for the pop-up and not for the tip's window.
    const Run closed = show({"AMBRWGT002", "--act", "button", "--act", "close", "--screenshot", file});
    ASSERT_EQ(closed.exitCode, 0) << closed.err.constData();
    EXPECT_TRUE(closed.err.contains("act close: KLitePopupPicWidget 170x190 closed"))
        << closed.err.constData();
    // Loaded afresh, as `shot` still holds the first run's picture.
    EXPECT_EQ(pixelsNear(QImage(file), kPicturePattern, kBelowTheWindow), 0);
}

TEST_F(SampleHostShow, ClickActRunsTheWindowsActionInTheHost)
{
    // This window's action is a command for the host itself, so it shows on the host's error
    // stream and no launcher record is needed.
    const Run code = show({"AMBRWGT003", "--act", "click"});
    ASSERT_EQ(code.exitCode, 0) << code.err.constData();
    EXPECT_TRUE(code.err.contains("host command: TemplateCenter")) << code.err.constData();

    // A page opens in the page browser through the launcher, which notes what it was asked to open.
    const Run page = show({"AMBRWGT001", "--act", "button"});
    ASSERT_EQ(page.exitCode, 0) << page.err.constData();
    QByteArray opened;
    // The launcher writes its record on its own time, perhaps after the host has ended, so the
    // file is polled. A final newline marks a finished line; until then a missing or half-written
    // file just means another try.
    EXPECT_TRUE(waitUntil([&] {
        QFile log(homePath() + QStringLiteral("/launcher/opened.jsonl"));
        opened = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        return opened.endsWith('\n');
    }));
    // fromJson() takes one document, so a second line in the file would make it fail and leave the
    // address empty. The check thus also covers that one page was opened.
    EXPECT_EQ(QJsonDocument::fromJson(opened).object().value("url").toString(),
              QStringLiteral("https://www.example.com/ambrel/vip?src=titlebar"));
}

// Whether `text` holds `parts` in this order.
bool inOrder(const QByteArray& text, const QList<QByteArray>& parts, QByteArray* missing)
{
    // Searches for each part behind the end of the one before; other text may stand between them.
    // `missing` is written only when the result is false, and an empty list of parts counts as
    // found.
    int from = 0;
    for (const QByteArray& part : parts) {
        const int at = text.indexOf(part, from);
        if (at < 0) {
            *missing = part;
            return false;
        }
        // Going past the whole match makes a part that is listed twice need two occurrences. With
        // "a b a" and the parts "a", "a" the matches are at 0 and 4; with "a b" the second search
        // starts at 1 and fails. The close steps of a dialog and its questionnaire rely on this.
        from = at + part.size();
    }
    return true;
}

// The tables below fill this by position, so the order of the fields matters: the two numbers
// after the arguments are `answers` and then `result`.
struct PlayCase
{
    const char* name;
    // The channel code has to come first, because playCases() compares the answer's key with the
    // first argument.
    QStringList arguments;
    int answers;             // how many answers came (the run exits 0 only for one)
    int result;              // of the first answer
    QList<QByteArray> steps; // what the host wrote on its error stream, in this order
    // Empty means that nothing is checked.
    QByteArray absent;       // what it must not have written
    const char* opened;      // the page the launcher was asked to open, or nullptr
};

// Each case on a fresh home: the bundled channels limit how often a tip shows.
void playCases(SampleHostShow* test, const QList<PlayCase>& cases)
{
    // An ASSERT in this helper returns from the helper only, which skips the remaining cases;
    // SCOPED_TRACE adds the case name to each failure.
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is deleted at the end of each round, so the launcher's record has to be read
        // inside the loop.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const SampleHostShow::Run run = test->show(home.path(), c.arguments);
        // Zero answers fail the run just as several would: answers 1 expects exit code 0, any
        // other number expects 1.
        EXPECT_EQ(run.exitCode, c.answers == 1 ? 0 : 1) << run.err.constData();
        // Has to stop here on a mismatch, since first() below must not be called on an empty list.
        ASSERT_EQ(run.answers.size(), c.answers) << run.err.constData();
        // With no answer expected, the case's `result` is a filler and is not compared.
        if (c.answers > 0) {
            EXPECT_EQ(run.answers.first().value("key").toString(), c.arguments.first());
            EXPECT_EQ(run.answers.first().value("result").toInt(), c.result);
        }
        QByteArray missing;
        EXPECT_TRUE(inOrder(run.err, c.steps, &missing))
            << "missing or out of order: " << missing.constData() << "\n"
            << run.err.constData();
        // The guard is needed because a QByteArray contains the empty string, so an unused
        // `absent` would fail the case.
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(run.err.contains(c.absent)) << run.err.constData();
        }
        // As with the native window's page, the record may come after the host's exit, so wait for
        // a complete line before parsing it.
        if (c.opened) {
            QByteArray record;
            EXPECT_TRUE(waitUntil([&] {
                QFile log(home.path() + QStringLiteral("/launcher/opened.jsonl"));
                record = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
                return record.endsWith('\n');
            }));
            EXPECT_EQ(QJsonDocument::fromJson(record).object().value("url").toString(),
                      QLatin1String(c.opened));
        }
    }
}

TEST_F(SampleHostShow, ActsPlayTheUserOnToastsAndTheirPopups)
{
    // The toast outlives a click on its button: the first case forbids "tip ended", and the fourth
    // sees the toast end only after the later close, with no second answer. A hover opens a pop-up
    // but gives no answer itself, so the result comes from the act after it.
    playCases(this,
              {
                  {"operation button",
                   {"AMBRTST001", "--type", "0", "--act", "button"},
                   1,
                   1,
                   {"tip on screen: toast KOperationToast",
                    "act button: clicked KOperationToast_button_vip \"Export now\"",
                    "answer {\"key\":\"AMBRTST001\",\"result\":1}"},
                   "tip ended",
                   nullptr},
                  // The picture comes from the local server's files: 240 x 150 is its size.
                  {"picture pop-up on hover, then close",
                   {"AMBRTST001", "--type", "0", "--act", "hover", "--act", "close"},
                   1,
                   2,
                   {"act hover: the mouse on KOperationToast_label_1 \"what is PDF?\"",
                    "pop-up shown: KArrowOuterDlg", "picture 240x150",
                    "act close: clicked KOperationToast_button_close", "tip ended: toast",
                    "answer {\"key\":\"AMBRTST001\",\"result\":2}"},
                   "",
                   nullptr},
                  {"text pop-up on hover, then the button",
                   {"AMBRTST002", "--type", "0", "--act", "hover", "--act", "button"},
                   1,
                   1,
                   {"pop-up shown: KArrowOuterDlg",
                    "text \"Its pictures take 48 MB.\\nCompressing them keeps them sharp on screen.\"",
                    "answer {\"key\":\"AMBRTST002\",\"result\":1}"},
                   " picture ",
                   nullptr},
                  // One answer per tip: the toast stays after its button, and its close reports a click only.
                  {"button, then close",
                   {"AMBRTST001", "--type", "0", "--act", "button", "--act", "close"},
                   1,
                   1,
                   {"answer {\"key\":\"AMBRTST001\",\"result\":1}",
                    "act close: clicked KOperationToast_button_close", "tip ended: toast"},
                   "",
                   nullptr},
                  {"a toast has no second button nor clickable labels",
                   {"AMBRTST001", "--type", "0", "--act", "button:1", "--act", "label:0", "--act", "close"},
                   1,
                   2,
                   {"act button:1: a toast has one operation button (button:0)",
                    "act label:0: a toast has no clickable labels",
                    "act close: clicked KOperationToast_button_close"},
                   "",
                   nullptr},
              });
}

TEST_F(SampleHostShow, ActsPlayTheUserOnTextLinks)
{
    playCases(
        this,
        {
            {"first label",
             {"AMBRTXL001", "--type", "4", "--act", "label:0"},
             1,
             1,
             {"tip on screen: text link KOperationTextLink",
              "act label:0: clicked KOperationTextLink_label_0 \"Start with \"", "answer",
              "tip ended: text link"},
             "",
             "https://www.example.com/ambrel/templates?src=textlink"},
            {"second label in the dark skin",
             {"AMBRTXL001", "--type", "4", "--dark", "--act", "label:1"},
             1,
             1,
             {"act label:1: clicked KOperationTextLink_label_1 \"free templates\"", "tip ended: text link"},
             "",
             "https://www.example.com/ambrel/templates?src=textlink"},
            {"close",
             {"AMBRTXL001", "--type", "4", "--act", "close"},
             1,
             2,
             {"act close: clicked KOperationTextLink_button_close", "tip ended: text link", "answer"},
             "",
             nullptr},
            // Nothing the user did ended the tip, which now waits for the user: no answer, and the
            // run fails.
            {"a label it does not have",
             {"AMBRTXL001", "--type", "4", "--act", "label:7"},
             0,
             0,
             {"act label:7: the text link shows no KOperationTextLink_label_7",
              "0 answers (exactly one expected)"},
             "",
             nullptr},
        });
}

TEST_F(SampleHostShow, ActsPlayTheUserOnDialogsAndTheQuestionnaire)
{
    playCases(this,
              {
                  {"dialog's second button",
                   {"AMBRDLG001", "--type", "1", "--act", "button:1"},
                   1,
                   2,
                   {"tip on screen: dialog oppanel::KOperationPanelDlg",
                    "act button:1: clicked KLiteContentDlg_middleButton \"Not now\"", "tip ended: dialog",
                    "answer"},
                   "",
                   nullptr},
                  // A jump ends the retain-coded dialog at once: no questionnaire.
                  {"retain-coded dialog's main button",
                   {"AMBRDLG002", "--type", "1", "--act", "button"},
                   1,
                   1,
                   {"act button: clicked KLiteContentDlg_leftButton \"Renew\"", "tip ended: dialog",
                    "answer {\"key\":\"AMBRDLG002\",\"result\":1}"},
                   "questionnaire",
                   "https://www.example.com/ambrel/renew?from=retain"},
                  {"questionnaire's reason, then submit",
                   {"AMBRRTN001", "--type", "1", "--act", "label:1", "--act", "button"},
                   1,
                   1,
                   {"tip on screen: questionnaire oppanel::KOperationPanelDlg",
                    "act label:1: clicked PayRetainWidgetPrivate_reasonBtn_1 \"Rarely used\"",
                    "act button: clicked PayRetainWidgetPrivate_submitBtn_", "tip ended: questionnaire",
                    "answer {\"key\":\"AMBRRTN001\",\"result\":1}"},
                   "",
                   nullptr},
                  // Submit stays disabled until a reason is ticked.
                  {"questionnaire submitted without a reason, then closed",
                   {"AMBRRTN001", "--type", "1", "--act", "button", "--act", "close"},
                   1,
                   2,
                   {"act button: PayRetainWidgetPrivate_submitBtn_ is disabled",
                    "act close: clicked KLiteContentDlg_closeButton", "tip ended: questionnaire", "answer"},
                   "",
                   nullptr},
                  {"a dialog has no hover element",
                   {"AMBRDLG001", "--type", "1", "--act", "hover", "--act", "button:2", "--act", "close"},
                   1,
                   2,
                   {"act hover: only a toast has a hover element", "act button:2: the dialog shows 2 buttons",
                    "act close: clicked KLiteContentDlg_closeButton", "tip ended: dialog"},
                   "",
                   nullptr},
                  // Without both texts there is no default panel: the tip ends with its own code.
                  {"default panel without an explanation",
                   {"AMBRNONE01", "--type", "1", "--default-title", "Stay in touch", "--act", "wait"},
                   1,
                   -996,
                   {"answer {\"key\":\"AMBRNONE01\",\"result\":-996}", "act wait: no other tip came"},
                   "tip on screen",
                   nullptr},
              });
}

// The closed dialog's 2 comes only once the questionnaire its channel names has ended, however it ends.
TEST_F(SampleHostShow, ClosedRetainDialogAnswersOnceItsQuestionnaireEnded)
{
    const QList<QByteArray> closedThenQuestionnaire = {"tip on screen: dialog",
                                                       "act close: clicked KLiteContentDlg_closeButton",
                                                       "tip ended: dialog", "tip on screen: questionnaire"};
    playCases(
        this,
        {
            {"a reason submitted",
             {"AMBRDLG002", "--type", "1", "--act", "close", "--act", "label:1", "--act", "button"},
             1,
             2,
             closedThenQuestionnaire +
                 QList<QByteArray>{"act label:1: clicked PayRetainWidgetPrivate_reasonBtn_1 \"Rarely used\"",
                                   "act button: clicked PayRetainWidgetPrivate_submitBtn_",
                                   "tip ended: questionnaire",
                                   "answer {\"key\":\"AMBRDLG002\",\"result\":2}"},
             "",
             nullptr},
            {"the questionnaire closed",
             {"AMBRDLG002", "--type", "1", "--act", "close", "--act", "wait", "--act", "close"},
             1,
             2,
             closedThenQuestionnaire + QList<QByteArray>{"act close: clicked KLiteContentDlg_closeButton",
                                                         "tip ended: questionnaire",
                                                         "answer {\"key\":\"AMBRDLG002\",\"result\":2}"},
             "",
             nullptr},
            {"the questionnaire left open",
             {"AMBRDLG002", "--type", "1", "--act", "close", "--act", "wait"},
             0,
             0,
             closedThenQuestionnaire + QList<QByteArray>{"0 answers (exactly one expected)"},
             "answer {",
             nullptr},
        });
}

// A channel without configuration falls back to the request's default panel, which answers as a dialog.
TEST_F(SampleHostShow, DefaultPanelStandsInForATipThatCannotShow)
{
    const QStringList texts = {"AMBRNONE01",
                               "--type",
                               "1",
                               "--default-title",
                               "Stay in touch",
                               "--default-explain",
                               "Sign in to keep your settings on every device."};
    playCases(this, {
                        {"its second button",
                         texts + QStringList{"--default-button", "Sign in:2", "--default-button", "Later:1",
                                             "--act", "button:1"},
                         1,
                         2,
                         {"tip on screen: dialog oppanel::KOperationPanelDlg",
                          "act button:1: clicked KLiteContentDlg_middleButton \"Later\"", "tip ended: dialog",
                          "answer {\"key\":\"AMBRNONE01\",\"result\":2}"},
                         "-996",
                         nullptr},
                        {"closed",
                         texts + QStringList{"--default-button", "Sign in:2", "--act", "close"},
                         1,
                         2,
                         {"tip on screen: dialog", "act close: clicked KLiteContentDlg_closeButton",
                          "tip ended: dialog", "answer {\"key\":\"AMBRNONE01\",\"result\":2}"},
                         "",
                         nullptr},
                        // The questionnaire style needs reasons a default panel cannot give.
                        {"of the questionnaire style",
                         texts + QStringList{"--default-style", "2", "--act", "wait"},
                         1,
                         -999,
                         {"answer {\"key\":\"AMBRNONE01\",\"result\":-999}"},
                         "tip on screen",
                         nullptr},
                    });
}

// The host's dark skin reaches the module: the text link shows its dark icon (the host theme's
// "textlink_dark", a dark box with a gold stroke) instead of the light one (a blue stroke).
TEST_F(SampleHostShow, TextLinkIconFollowsTheHostsSkin)
{
    // One colour per icon. The dark box and the blue stroke are far more than 12 apart in each
    // channel, so neither icon can be counted as the other.
    const QRgb darkBox = qRgb(0x2B, 0x3A, 0x55);
    const QRgb lightStroke = qRgb(0x3B, 0x7C, 0xF5);
    // Both skins run the same steps, each on a fresh home, so the light run does not use up the
    // channel's shows for the dark one.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = home.path() + QStringLiteral("/link.png");
        // The shot act comes before the close, so the picture is taken while the link is still on
        // screen; the close then gives the one answer the run needs to exit 0.
        QStringList arguments = {"AMBRTXL001", "--type",       "4", "--act", "shot", "--act",
                                 "close",      "--screenshot", file};
        if (dark)
            arguments << "--dark";
        const Run run = show(home.path(), arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const QImage shot(file);
        ASSERT_FALSE(shot.isNull());
        // The link sits in the host's strip along the window's bottom edge, its icon first.
        const QRect icon(0, shot.height() - 60, 60, 60);
        // Comparing with `dark` checks both directions: the dark run needs more than 20 box
        // pixels, the light run at most 20. The next line does the opposite for the blue stroke,
        // with a lower limit because a thin line has few pure pixels.
        EXPECT_EQ(pixelsNear(shot, darkBox, icon) > 20, dark);
        EXPECT_EQ(pixelsNear(shot, lightStroke, icon) > 3, !dark);
    }
}

TEST_F(SampleHostShow, ActsOrOptionsItCannotTakeAreRefused)
{
    struct Case
    {
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--act", ""},
         "--act takes close, close-host, button[:N], label:N, hover, wait, click, shot, load-error or a "
         "button's text"},
        {{"--act", "label"}, "--act label takes the label's number: label:N"},
        {{"--act", "button:first"}, "--act takes close"},
        {{"--timeout", "100"}, "--timeout is --wait now"},
        {{"--wait", "soon"}, "take whole numbers"},
        {{"--linger", "-1"}, "take whole numbers"},
        {{"--default-style", "x"}, "--default-button TEXT[:STYLE]"},
        {{"--default-button", ":2"}, "--default-button TEXT[:STYLE]"},
        {{"--default-button", "Got it:general"}, "--default-button TEXT[:STYLE]"},
    };
    for (const Case& c : cases) {
        const Run run = show(QStringList{"AMBRWGT002"} + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.answers.isEmpty()) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    }
}

// An act that does not play on the tip on screen says so and leaves the tip as it is.
TEST_F(SampleHostShow, ActThatDoesNotFitTheTipLeavesIt)
{
    const Run run = show({"AMBRWGT002", "--act", "hover", "--act", "label:0"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_EQ(run.answers.size(), 1);
    EXPECT_EQ(run.answers.first().value("result").toInt(), 0);
    EXPECT_TRUE(run.err.contains("act hover: only a toast has a hover element")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("act label:0: a widget tip's window takes close, close-host, button[:N], a "
                                 "button's text and click"))
        << run.err.constData();
    EXPECT_FALSE(run.err.contains("pop-up shown")) << run.err.constData();
}

TEST_F(SampleHostShow, TipWithoutAnAnswerFailsTheRun)
{
    // A survey pop-up answers only when it ends; nobody closes it here, and without acts the host
    // waits for a tip that may end by itself: the run ends at its --wait, the bound under test.
    const Run run = show({"AMBRPOP001", "--type", "3", "--wait", "1500"});
    // --wait ends the run, which then fails for lack of an answer. The missing answer is not
    // replaced by a made-up one.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.answers.isEmpty());
    EXPECT_TRUE(run.err.contains("0 answers")) << run.err.constData();
}

TEST_F(SampleHostShow, SurveyPopupEndsAsTheUserOrItsPageEndsIt)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        int result;
        // Picks the check on the page address: empty expects no page line at all, "local" expects
        // the local server's address, and other values are the start of the address.
        const char* pageBase; // "" for no page; "local" for the local server
    };
    // The result tells how the survey ended: 2 when it is closed, -993 when its page fails to
    // load, -994 when there is no domain to load it from. In the last case no act is given,
    // because no page comes up for one to play on.
    const Case cases[] = {
        {"page closes it", {"--act", "close"}, 2, "local"},
        {"page fails to load", {"--act", "load-error"}, -993, "local"},
        {"survey domain of the host's choice",
         {"--domain", "personalweb=https://survey.example.test", "--act", "close"},
         2,
         "https://survey.example.test/nps"},
        {"no survey domain", {"--domain", "personalweb="}, -994, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir home; // the fixture's frequency allows one show per home
        ASSERT_TRUE(home.isValid());
        // The case's options follow the common ones, so a --domain reaches the host before its
        // page address is built.
        const Run run = show(home.path(), QStringList{"AMBRPOP001", "--type", "3"} + c.arguments);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.err.constData();
        ASSERT_EQ(run.answers.size(), 1) << c.name;
        EXPECT_EQ(run.answers.first().value("key").toString(), "AMBRPOP001") << c.name;
        EXPECT_EQ(run.answers.first().value("result").toInt(), c.result) << c.name;
        // Made into a QByteArray because comparing the plain pointers would compare addresses, not
        // text. Without a page the checks on the address below do not apply, hence the `continue`.
        if (QByteArray(c.pageBase).isEmpty()) {
            EXPECT_TRUE(run.pages.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(run.pages.size(), 1) << c.name;
        const QUrl page(run.pages.first());
        // host() leaves out the port, so the check does not depend on which one the local server
        // got.
        if (QByteArray(c.pageBase) == "local")
            EXPECT_EQ(page.host() + page.path(), "127.0.0.1/nps") << c.name;
        else
            EXPECT_TRUE(run.pages.first().startsWith(QLatin1String(c.pageBase))) << c.name;
        // Whatever the domain, the address has to carry the channel code and the key of the tip it
        // was opened for.
        EXPECT_EQ(QUrlQuery(page).queryItemValue("channelCode"), "AMBRPOP001") << c.name;
        EXPECT_EQ(QUrlQuery(page).queryItemValue("mkKey"), "mk_AMBRPOP001_40510") << c.name;
    }
}

TEST_F(SampleHostShow, SurveyPopupScreenshotShowsItInTheHostWindowsBottomRightCorner)
{
    const QString file = homePath() + QStringLiteral("/survey.png");
    // The picture must show the pop-up although the run also closes it, and the close is needed
    // too: without it the tip would give no answer and the run would not exit 0.
    const Run run = show({"AMBRPOP001", "--type", "3", "--act", "close", "--screenshot", file});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    // An ASSERT, because the rectangles below are worked out for exactly this size.
    ASSERT_EQ(shot.size(), QSize(800, 500));
    // The page's white, 320 x 275, 10 inside the window's right and bottom edges; none elsewhere.
    const QRect popup(800 - 10 - 320, 500 - 10 - 275, 320, 275);
    // The rectangle starts at 470, 215, and 470 + 320 = 790 leaves the 10 pixels to the right
    // edge. At least four fifths have to be white, more than 70400 of its 88000 pixels, which
    // leaves room for what the page draws.
    EXPECT_GT(pixelsNear(shot, qRgb(255, 255, 255), popup), popup.width() * popup.height() * 8 / 10);
    // Columns 0 to 467 over the full height, then the part above the pop-up, rows 0 to 212.
    // Stopping 2 pixels short keeps the pop-up's own edge out of the count.
    EXPECT_EQ(pixelsNear(shot, qRgb(255, 255, 255), QRect(0, 0, popup.left() - 2, 500)), 0);
    EXPECT_EQ(pixelsNear(shot, qRgb(255, 255, 255), QRect(popup.left(), 0, 330, popup.top() - 2)), 0);
}

TEST_F(SampleHostShow, ActOrDomainItCannotTakeIsRefused)
{
    for (const QStringList& arguments :
         {QStringList{"--act", "label:x"}, QStringList{"--domain", "personalweb"},
          QStringList{"--domain", "=x"}}) {
        const Run run = show(QStringList{"AMBRPOP001", "--type", "3"} + arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.answers.isEmpty());
    }
}

TEST_F(SampleHostShow, ActThatFindsNothingToPlayFailsTheRun)
{
    // A tip without a page: the answer comes, the act never plays.
    const Run run = show({"AMBRPOP001", "--type", "3", "--domain", "personalweb=", "--act", "close"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.answers.size(), 1);
    EXPECT_EQ(run.answers.first().value("result").toInt(), -994);
    EXPECT_TRUE(run.err.contains("not every act could play")) << run.err.constData();
}

} // namespace
