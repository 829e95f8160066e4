// Click actions of operation widgets: the action record and its two executors, the page browser
// through the launcher and a function code through the host's command interface.

#include "oppanel/koperationjumpaction.h"
#include "titlebar/kuserpanelutils.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include "host/kappcommandinterface.h"
#include "host/kcoreapplication.h"
#include "qlx/dirs.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"
#include "testing/processtesting.h"

using namespace testsupport;
namespace pt = platform::testing;

namespace {

// Sets the kind through its type string, so these tests also depend on the mapping that
// ActionTypeIsMatchedExactly checks.
KOperationJumpAction pageAction(const QString& url)
{
    KOperationJumpAction action;
    action.url = url;
    action.setActionType(QStringLiteral("h5_link"));
    return action;
}

KOperationJumpAction funcCodeAction(const QString& code)
{
    KOperationJumpAction action;
    action.funcCode = code;
    action.setActionType(QStringLiteral("func_code"));
    return action;
}

// Flattens the recorded calls into "ran X" or "refused X" in call order, so one list comparison
// checks the code, the outcome and the sequence together.
QStringList ranCodes()
{
    QStringList codes;
    for (const pt::CommandCall& call : pt::recordedCommands())
        codes << (call.ran ? QStringLiteral("ran ") : QStringLiteral("refused ")) + call.funcCode;
    return codes;
}

class ClickActions : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // The launcher path used below need not exist: starts are disabled and the tests read the
        // recorded ones.
        pt::setProcessStartEnabled(false);
    }
};

TEST_F(ClickActions, ActionTypeIsMatchedExactly)
{
    const KOperationJumpAction fresh;
    EXPECT_EQ(fresh.kind, KOperationJumpAction::NoAction);
    EXPECT_TRUE(fresh.url.isEmpty());
    EXPECT_TRUE(fresh.funcCode.isEmpty());

    // Kinds are written as numbers, so renumbering the enum fails here even if its names still
    // agree. The rows with 0 cover wrong case, a leading space, other words and an empty type.
    const struct
    {
        const char* type;
        int kind;
    } cases[] = {
        {"h5_link", 2},  {"func_code", 3}, {"H5_LINK", 0}, {"Func_Code", 0},
        {" h5_link", 0}, {"vmoqing", 0},   {"pic", 0},     {"", 0},
    };
    for (const auto& c : cases) {
        KOperationJumpAction action;
        // Starting from RunFuncCode makes the 0 rows prove that an unknown type resets the kind
        // instead of leaving the old one.
        action.kind = KOperationJumpAction::RunFuncCode; // a later type replaces an earlier one
        action.setActionType(QLatin1String(c.type));
        EXPECT_EQ(action.kind, c.kind) << c.type;
    }
}

TEST_F(ClickActions, PageBrowserGetsTheUrlAsBase64OfItsUtf8Bytes)
{
    pt::setLaunchExePath(QStringLiteral("/opt/suite/launcher"));
    // The two Chinese characters take three bytes each in UTF-8 and the accented letter takes two;
    // a Latin-1 conversion would lose the former and change the expected text.
    const QString url = QStringLiteral("https://vip.example.com/\u4f1a\u5458?from=\u00e9&x=1");
    KUserPanelUtils::openInPageBrowser(pageAction(url));

    const QList<pt::ProcessStart> starts = pt::recordedProcessStarts();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().program, qlx::dirs::compactLaunchExePath());
    EXPECT_EQ(starts.first().program, QStringLiteral("/opt/suite/launcher"));
    EXPECT_TRUE(starts.first().workingDirectory.isEmpty());
    // The 24 ASCII bytes up to the slash after the host give the first 32 characters, ending in
    // b20v. The next character, bytes E4 BC 9A, gives 5Lya. The URL has 42 bytes in all, a
    // multiple of three, so there is no padding.
    EXPECT_EQ(starts.first().arguments,
              QStringList({QStringLiteral("/kestrune"),
                           QStringLiteral("plugin://pageBrowser?aHR0cHM6Ly92aXAuZXhhbXBsZS5jb20v5Lya5ZGYP2Zy"
                                          "b209w6kmeD0x"),
                           QStringLiteral("/:showtofront")}));
    // A successful start writes nothing to the log.
    EXPECT_TRUE(capturedLog().isEmpty());
}

TEST_F(ClickActions, PageBrowserOpensOnlyWebAddresses)
{
    KUserPanelUtils::openInPageBrowser(KOperationJumpAction()); // no address: nothing at all
    EXPECT_TRUE(capturedLog().isEmpty());

    // The expected warning names the scheme, which is empty for the relative address. An address
    // in the launcher's own plugin form is refused like the others when it comes from an action.
    const struct
    {
        const char* url;
        const char* scheme;
    } refused[] = {
        {"file:///home/user/.ssh/id_rsa", "file"},
        {"javascript:alert(1)", "javascript"},
        {"plugin://pageBrowser?aGk=", "plugin"},
        {"/relative/page.html", ""},
    };
    for (const auto& c : refused) {
        // Cleared for each row, so that an earlier row's warning cannot satisfy a later check.
        clearCapturedLog();
        KUserPanelUtils::openInPageBrowser(pageAction(QLatin1String(c.url)));
        EXPECT_TRUE(
            logHasLine(QStringLiteral("[KUserPanelUtils::openInPageBrowser] Refused to open a non-web "
                                      "address in the page browser! scheme: ") +
                           QLatin1String(c.scheme),
                       QStringLiteral("warning")))
            << c.url;
    }
    // Checked after the loop, so it covers the empty action and the refused rows alike.
    EXPECT_TRUE(pt::recordedProcessStarts().isEmpty());
}

TEST_F(ClickActions, FunctionCodeRunsOnlyWhenTheHostKnowsIt)
{
    KAppCommandInterface* commands = KCoreApplication::instance()->getCommandInterface();
    ASSERT_NE(commands, nullptr);
    int saved = 0;
    // The counter shows that the registered command really ran, not merely that the call was
    // recorded.
    commands->registerCommand(QStringLiteral("FileSaveAs"), [&] { ++saved; });

    KUserPanelUtils::executeFuncCode(funcCodeAction(QStringLiteral("FileSaveAs")));
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(
        logHasLine(QStringLiteral("[KAppCommandInterface::executeCommand] function code: \"FileSaveAs\""),
                   QStringLiteral("info"), QStringLiteral("host")));

    // A code from a configuration the host does not know is refused and logged in a safe form.
    KUserPanelUtils::executeFuncCode(funcCodeAction(QStringLiteral("rm -rf /\n")));
    // The log shows the newline as a question mark, so a code cannot break a log line in two; the
    // recorded call further down keeps the raw newline.
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KAppCommandInterface::executeCommand] refused unknown function code: \"rm -rf /?\""),
        QStringLiteral("warning"), QStringLiteral("host")));
    // Codes are compared with case: this spelling is refused and the counter stays at 1.
    KUserPanelUtils::executeFuncCode(funcCodeAction(QStringLiteral("filesaveas")));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(ranCodes(), QStringList({"ran FileSaveAs", "refused rm -rf /\n", "refused filesaveas"}));
}

TEST_F(ClickActions, FunctionCodeWithoutCodeCommandInterfaceOrApplicationDoesNothing)
{
    KUserPanelUtils::executeFuncCode(KOperationJumpAction());
    KUserPanelUtils::executeFuncCode(funcCodeAction(QString()));
    // Each part is put back before the next is removed, so each absence is tested alone.
    pt::setCommandInterfaceAvailable(false);
    KUserPanelUtils::executeFuncCode(funcCodeAction(QStringLiteral("FileNew")));
    pt::setCommandInterfaceAvailable(true);
    pt::setApplicationAvailable(false);
    KUserPanelUtils::executeFuncCode(funcCodeAction(QStringLiteral("FileNew")));
    pt::setApplicationAvailable(true);
    // These calls end before the command interface: neither a refusal nor a log line is recorded.
    EXPECT_TRUE(pt::recordedCommands().isEmpty());
    EXPECT_TRUE(capturedLog().isEmpty());

    // The same code runs once everything is back, which shows that the silence above came from the
    // absent parts and not from the code itself.
    KUserPanelUtils::executeFuncCode(funcCodeAction(QStringLiteral("FileNew")));
    EXPECT_EQ(ranCodes(), QStringList{"ran FileNew"});
}

} // namespace
