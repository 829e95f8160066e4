#include "titlebar/kuserpanelutils.h"

#include "core/logline.h"
#include "oppanel/koperationjumpaction.h"

#include "host/kappcommandinterface.h"
#include "host/kcoreapplication.h"
#include "qlx/dirs.h"
#include "qlx/kprocess.h"
#include "vmolite/kxloggerlite.h"

#include <QStringList>
#include <QUrl>

namespace {

const char kLauncherCommand[] = "/kestrune";
const char kPageBrowserTarget[] = "plugin://pageBrowser?";
const char kShowToFront[] = "/:showtofront";

} // namespace

namespace KUserPanelUtils {

void openInPageBrowser(const KOperationJumpAction& action)
{
    if (action.url.isEmpty())
        return;
    // The address comes from remote configuration: only web addresses reach
    // the page browser. The address itself is not logged.
    if (!qlx::brevo::KProcess::checkUrl(action.url)) {
        AMBREL_LOG(Warning, "Refused to open a non-web address in the page browser!")
            .addPair("scheme", QUrl(action.url).scheme());
        return;
    }
    const QStringList arguments{QLatin1String(kLauncherCommand),
                                QLatin1String(kPageBrowserTarget) +
                                    QString::fromLatin1(action.url.toUtf8().toBase64()),
                                QLatin1String(kShowToFront)};
    qlx::brevo::KProcess::StartDetach(qlx::dirs::compactLaunchExePath(), arguments, QString());
}

void executeFuncCode(const KOperationJumpAction& action)
{
    KCoreApplication* app = KCoreApplication::instance();
    if (!app || action.funcCode.isEmpty())
        return;
    // The host checks the code against its own functions and logs the call.
    if (KAppCommandInterface* commands = app->getCommandInterface())
        commands->executeCommand(action.funcCode);
}

} // namespace KUserPanelUtils
