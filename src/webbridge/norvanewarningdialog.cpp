#include "webbridge/norvanewarningdialog.h"

#include "core/logline.h"

#include "host/kcoreapplication.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitecontentdlg.h"
#include "vmolite/widgets/klitestyle.h"

namespace {

const char kThemeClass[] = "KLiteContentDlgNorvane";
const char kTitleIcon[] = "warn_normal";

constexpr int kTitleHitWidth = 420;
constexpr int kTitleHitHeight = 50;

const char kEllipsis[] = "\u2026";

} // namespace

QString dialogText(const QString& text, const char* field)
{
    if (text.size() <= kLongestDialogText)
        return text;
    AMBREL_LOG(Info, "dialog text cut")
        .addPair("field", QLatin1String(field))
        .addPair("length", QString::number(text.size()))
        .addPair("kept", QString::number(kLongestDialogText));
    return cutText(text, kLongestDialogText, QString::fromUtf8(kEllipsis));
}

KLiteContentDlg* newNorvaneWarningDialog(const QString& title, const QString& content)
{
    KCoreApplication* app = KCoreApplication::instance();
    auto* dialog = new KLiteContentDlg(0, app ? app->mainWindow() : nullptr);
    // Texts come from remote configurations and pages: never read as markup.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setTitleIcon(KDrawHelper::loadIcon(QLatin1String(kTitleIcon)));
    dialog->setMainTitle(dialogText(title, "title"));
    dialog->setContent(dialogText(content, "content"));
    dialog->applyThemeClass(QLatin1String(kThemeClass));
    dialog->setTitleHitTestSize(KLiteStyle::dpiScaledSize(kTitleHitWidth, kTitleHitHeight));
    dialog->setTitleHitTest(true);
    return dialog;
}
