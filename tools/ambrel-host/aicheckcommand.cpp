// ambrel-host ai-check: the host's AI-usage check through the privilege handler, as a host AI function asks
// before it runs. The notice's dialog, when one shows, is closed by --press (0, 1 or 2: its buttons; esc:
// the keyboard; default esc). Prints {"continue": b}. Without --server the local configuration server runs
// in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostshot.h"
#include "hostwindow.h"
#include "norvaneserverchoice.h"

#include "ambrel/ikprivilegehandler.h"
#include "host/kcoreapplication.h"
#include "testing/dialogtesting.h"
#include "vmolite/widgets/klitecontentdlg.h"

namespace {

const QSize kWindowSize(800, 600);

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kPressOption(QStringLiteral("press"),
                                      QStringLiteral("ai-check: what closes the notice's dialog: 0, 1 or 2 "
                                                     "(its buttons) or esc (default)."),
                                      QStringLiteral("P"));
const QCommandLineOption
    kScreenshotOption(QStringLiteral("screenshot"),
                      QStringLiteral("ai-check: save the notice's dialog, when one shows, as a PNG."),
                      QStringLiteral("FILE"));

struct AiCheckOptions
{
    int press = platform::testing::kDialogPressEsc;
    QString screenshot;
    QString server;
};

// 0, 1, 2 or Esc; false for anything else.
bool readPress(const QString& text, int* press)
{
    if (text.isEmpty() || text.compare(QLatin1String("esc"), Qt::CaseInsensitive) == 0) {
        *press = platform::testing::kDialogPressEsc;
        return true;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 2)
        return false;
    *press = value;
    return true;
}

bool readOptions(const HostContext& context, AiCheckOptions* options, QString* error)
{
    if (!context.arguments.isEmpty()) {
        *error = QStringLiteral(
            "usage: ambrel-host ai-check [--server URL] [--press 0|1|2|esc] [--screenshot FILE]");
        return false;
    }
    if (!readPress(context.parser.value(kPressOption), &options->press)) {
        *error = QStringLiteral("--press takes 0, 1, 2 or esc");
        return false;
    }
    options->screenshot = context.parser.value(kScreenshotOption);
    options->server = context.parser.value(kServerOption);
    return true;
}

// The check, asked from the host's main window; the host never waits for a user: the notice's dialog is
// closed as asked.
bool check(HostContext& context, Ambrel::IKPrivilegeHandler* handler, const AiCheckOptions& options)
{
    HostWindow window(kWindowSize);
    if (KCoreApplication* app = KCoreApplication::instance())
        app->setMainWindow(&window);
    platform::testing::queueDialogPress(options.press);
    QTextStream& err = context.err();
    platform::testing::setModalDialogHook([&options, &err](KLiteContentDlg* dialog) {
        err << "notice: " << dialog->mainTitle() << Qt::endl;
        if (!options.screenshot.isEmpty())
            hostshot::save(dialog->grab().toImage(), options.screenshot, err);
    });
    const bool go =
        handler->checkAIPrivilegeForbid(QVariantMap{{QStringLiteral("from"), QStringLiteral("ambrel-host")}});
    platform::testing::setModalDialogHook(nullptr);
    if (KCoreApplication* app = KCoreApplication::instance())
        app->setMainWindow(nullptr);
    return go;
}

int play(HostContext& context, AiCheckOptions& options)
{
    if (!context.startServer(options.server))
        return 2;
    Ambrel::IKPrivilegeHandler* handler = context.privilegeHandler();
    if (!handler)
        return 2;
    const bool go = check(context, handler, options);
    context.out() << "{\"continue\": " << (go ? "true" : "false") << "}" << Qt::endl;
    return 0;
}

const HostCommand aiCheckCommand("ai-check", "ask the AI-usage check a host AI function asks before it runs",
                                 {kServerOption, kPressOption, kScreenshotOption}, [](HostContext& context) {
                                     return context.readThenPlay(&readOptions, &play);
                                 });

} // namespace
