// ambrel-host ai-check: the host's AI-usage check through the privilege handler, as a host AI function asks
// before it runs. The notice's dialog, when one shows, is closed by --press (0, 1 or 2: its buttons; esc:
// the keyboard; default esc). Prints {"continue": b}. Without --server the local configuration server runs
// in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"

#include "norvaneserverchoice.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikprivilegehandler.h"
#include "host/kcoreapplication.h"
#include "testing/dialogtesting.h"
#include "vmolite/widgets/klitecontentdlg.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace {

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kPressOption(QStringLiteral("press"),
                                      QStringLiteral("ai-check: what closes the notice's dialog: 0, 1 or 2 "
                                                     "(its buttons) or esc (default)."),
                                      QStringLiteral("P"));
const QCommandLineOption
    kScreenshotOption(QStringLiteral("screenshot"),
                      QStringLiteral("ai-check: save the notice's dialog, when one shows, as a PNG."),
                      QStringLiteral("FILE"));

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

int runAiCheck(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (!context.arguments.isEmpty()) {
        context.err() << "usage: ambrel-host ai-check [--server URL] [--press 0|1|2|esc] [--screenshot FILE]"
                      << Qt::endl;
        return 2;
    }
    int press = platform::testing::kDialogPressEsc;
    if (!readPress(parser.value(kPressOption), &press)) {
        context.err() << "--press takes 0, 1, 2 or esc" << Qt::endl;
        return 2;
    }
    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    Ambrel::IKHandlerGetter* getter = context.handlerGetter();
    Ambrel::IKPrivilegeHandler* handler = getter ? getter->getPrivilegeHandler() : nullptr;
    if (!handler) {
        context.err() << "the module gave no privilege handler" << Qt::endl;
        return 2;
    }

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("ambrel-host"));
    window->resize(800, 600);
    window->show();
    if (KCoreApplication* app = KCoreApplication::instance())
        app->setMainWindow(window.get());

    // The host never waits for a user: the notice's dialog is closed as asked.
    platform::testing::queueDialogPress(press);
    const QString shot = parser.value(kScreenshotOption);
    QTextStream& err = context.err();
    platform::testing::setModalDialogHook([shot, &err](KLiteContentDlg* dialog) {
        err << "notice: " << dialog->mainTitle() << Qt::endl;
        if (!shot.isEmpty() && !dialog->grab().save(shot))
            err << "cannot save " << shot << Qt::endl;
    });
    const bool go =
        handler->checkAIPrivilegeForbid(QVariantMap{{QStringLiteral("from"), QStringLiteral("ambrel-host")}});
    platform::testing::setModalDialogHook(nullptr);
    context.out() << "{\"continue\": " << (go ? "true" : "false") << "}" << Qt::endl;
    return 0;
}

const HostCommand aiCheckCommand("ai-check", "ask the AI-usage check a host AI function asks before it runs",
                                 {kServerOption, kPressOption, kScreenshotOption}, runAiCheck);

} // namespace
