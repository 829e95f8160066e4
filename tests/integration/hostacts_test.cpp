// `ambrel-host show`, `promote` and `workflow` play the user with the same acts on the tip or dialog
// the request brings up: the bundled dialog AMBRDLG001 in each of them.

#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QTemporaryDir>

using namespace testsupport;

namespace {

class SampleHostActs : public AmbrelTest
{
};

struct Command
{
    const char* name;
    QStringList arguments;
    const char* closed;     // in the answer once the dialog's close button ended it
    const char* hostClosed; // in the answer once the host window went with the dialog in it
};

const Command kCommands[] = {
    // The tip's own 1000 ms for its configuration is not what this runs.
    {"show",
     {"show", "AMBRDLG001", "--type", "1", "--tip-timeout", "60000"},
     R"("result":2)",
     R"("result":-1000)"},
    {"promote",
     {"promote", "AMBRDLG001", "--type", "1"},
     R"("result": 2, "errorCode": 0)",
     R"("errorCode": -1000, "message": "parent widget destroyed")"},
    {"workflow",
     {"workflow", "splitcolumns", "--code", "AMBRDLG001", "--user", "u1"},
     R"("errorCode": 0, "message": "lead to end node)",
     R"("errorCode": -1000, "message": "parent widget destroyed")"},
};

TEST_F(SampleHostActs, TheSameActsPlayInShowPromoteAndWorkflow)
{
    struct Act
    {
        const char* act;
        const char* played;
        bool closesHost;
    };
    const Act acts[] = {
        {"close", "act close: clicked KLiteContentDlg_closeButton", false},
        {"button:1", R"(act button:1: clicked KLiteContentDlg_middleButton "Not now")", false},
        {"Not now", R"(act Not now: clicked KLiteContentDlg_middleButton "Not now")", false},
        {"close-host", "act close-host: the host window closes", true},
    };
    for (const Command& command : kCommands) {
        for (const Act& act : acts) {
            SCOPED_TRACE(std::string(command.name) + " --act " + act.act);
            QTemporaryDir home; // the channel shows only so often in one home
            ASSERT_TRUE(home.isValid());
            const HostRun run = runSampleHost(home.path(), command.arguments + QStringList{"--act", act.act});
            ASSERT_EQ(run.exitCode, 0) << run.err.constData();
            EXPECT_TRUE(run.err.contains("tip on screen: dialog oppanel::KOperationPanelDlg"))
                << run.err.constData();
            EXPECT_TRUE(run.err.contains(act.played)) << run.err.constData();
            const QList<QJsonObject> answers = jsonLines(run.out);
            EXPECT_EQ(answers.size(), 1) << run.out.constData();
            EXPECT_TRUE(run.out.contains(act.closesHost ? command.hostClosed : command.closed))
                << run.out.constData();
        }
    }
}

// A button's text the dialog does not show is said, and the dialog stays for the next act.
TEST_F(SampleHostActs, AButtonTextTheDialogDoesNotShowLeavesIt)
{
    const HostRun run = runSampleHost(
        homePath(), {"promote", "AMBRDLG001", "--type", "1", "--act", "Later", "--act", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains(R"(act Later: the dialog shows no button "Later")")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("act close: clicked KLiteContentDlg_closeButton")) << run.err.constData();
    EXPECT_TRUE(run.out.startsWith(R"({"result": 2, "errorCode": 0)")) << run.out.constData();
}

} // namespace
