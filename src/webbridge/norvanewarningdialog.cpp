/*
 * Builds the warning dialog step by step and returns it without showing it.
 */
#include "webbridge/norvanewarningdialog.h"

#include "host/kcoreapplication.h"
#include "vmolite/kdrawhelper.h"
#include "vmolite/klitecontentdlg.h"
#include "vmolite/klitestyle.h"

namespace {

const char kThemeClass[] = "KLiteContentDlgNorvane";
const char kTitleIcon[] = "warn_normal";

constexpr int kTitleHitWidth = 420;
constexpr int kTitleHitHeight = 50;

} // namespace

KLiteContentDlg* newNorvaneWarningDialog(const QString& title, const QString& content)
{
    KCoreApplication* app = KCoreApplication::instance();
    // Without an application object the dialog gets a null parent.
    auto* dialog = new KLiteContentDlg(0, app ? app->mainWindow() : nullptr);
    // Texts come from remote configurations and pages: never read as markup.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setTitleIcon(KDrawHelper::loadIcon(QLatin1String(kTitleIcon)));
    dialog->setMainTitle(title);
    dialog->setContent(content);
    dialog->applyThemeClass(QLatin1String(kThemeClass));
    // The 420 by 50 area is scaled for the screen's DPI before it is used.
    dialog->setTitleHitTestSize(KLiteStyle::dpiScaledSize(kTitleHitWidth, kTitleHitHeight));
    dialog->setTitleHitTest(true);
    return dialog;
}
