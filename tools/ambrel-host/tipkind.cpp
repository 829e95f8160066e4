/*
 * Sorts the widgets on screen into kinds of tip by the end of their class name, by a page address,
 * or, for a dialog, by the object name of a child. of() gives the kind; parts() turns it into the
 * object names a click looks for, and name() into the word for messages. openPopups(),
 * pageOnScreen() and settled() read the application's live widgets, network replies and timers. No
 * state is kept between calls, so an answer holds just for the moment it was asked.
 */
#include "tipkind.h"

#include "widgetnames.h"

#include "host/kappiconloader.h"
#include "host/kcoreapplication.h"
#include "vmolite/web/kcefviewwidget.h"

#include <QApplication>
#include <QNetworkReply>
#include <QTimer>
#include <QWidget>

namespace {

const char kToastClass[] = "KOperationToast";
const char kTextLinkClass[] = "KOperationTextLink";
const char kDialogClass[] = "KOperationPanelDlg";
const char kWindowClass[] = "KOperationWnd";
const char kQuestionnaireSubmit[] = "PayRetainWidgetPrivate_submitBtn_";
const char kQuestionnaireReason[] = "PayRetainWidgetPrivate_reasonBtn_%1";
const char kDialogClose[] = "KLiteContentDlg_closeButton";
const char kToastButton[] = "KOperationToast_button_vip";
const char kToastClose[] = "KOperationToast_button_close";
const char kTextLinkIcon[] = "KOperationTextLink_iconButton";
const char kTextLinkLabel[] = "KOperationTextLink_label_%1";
const char kTextLinkClose[] = "KOperationTextLink_button_close";
// A dialog places its corner marks a moment after it shows.
const char kCornerMarkTimer[] = "KOperationPanelDlg_cornerMarkTimer";

// className() carries the namespace, so the end is compared: "ns::KOperationToast" matches
// "KOperationToast". Base classes are not looked at, so a subclass under an unrelated name does
// not match.
bool classEndsWith(const QWidget* widget, const char* name)
{
    return QLatin1String(widget->metaObject()->className()).endsWith(QLatin1String(name));
}

// Whether `widget` belongs to `host` through its parents (isAncestorOf stops at window boundaries).
bool ownedBy(const QWidget* widget, const QWidget* host)
{
    // Starts at the parent, so a widget does not own itself; a null `host` ends in false.
    for (const QWidget* owner = widget->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == host)
            return true;
    }
    return false;
}

bool isPage(const QWidget* widget)
{
    const auto* view = qobject_cast<const KCefViewWidget*>(widget);
    // A view without an address is no page yet, and of() goes on to try it as a dialog or window.
    return view && !view->url().isEmpty();
}

} // namespace

namespace tipkind {

TipKind of(const QWidget* tip)
{
    if (!tip)
        return TipKind::None;
    if (classEndsWith(tip, kToastClass))
        return TipKind::Toast;
    if (classEndsWith(tip, kTextLinkClass))
        return TipKind::TextLink;
    // Has to come before the dialog test, whose failure returns Window and would swallow a page.
    if (isPage(tip))
        return TipKind::Page;
    if (!isDialog(tip))
        return TipKind::Window;
    // A questionnaire has the dialog's class too; its submit button, at any depth below the tip,
    // tells the two apart.
    for (const QWidget* child : tip->findChildren<QWidget*>()) {
        if (widgetnames::spyName(child) == QLatin1String(kQuestionnaireSubmit))
            return TipKind::Questionnaire;
    }
    return TipKind::Dialog;
}

QString name(TipKind kind)
{
    switch (kind) {
    case TipKind::Toast:
        return QStringLiteral("toast");
    case TipKind::TextLink:
        return QStringLiteral("text link");
    case TipKind::Dialog:
        return QStringLiteral("dialog");
    case TipKind::Questionnaire:
        return QStringLiteral("questionnaire");
    case TipKind::Window:
        return QStringLiteral("window");
    case TipKind::Page:
        return QStringLiteral("page");
    case TipKind::None:
        break;
    }
    return QStringLiteral("nothing");
}

Parts parts(TipKind kind)
{
    switch (kind) {
    case TipKind::Toast:
        return {kToastClose, kToastButton, nullptr};
    case TipKind::TextLink:
        return {kTextLinkClose, kTextLinkIcon, kTextLinkLabel};
    case TipKind::Questionnaire:
        return {kDialogClose, kQuestionnaireSubmit, kQuestionnaireReason};
    case TipKind::Dialog:
        return {kDialogClose, nullptr, nullptr};
    // Window, Page and None get three null names, so a caller has to test a part before using it.
    default:
        return {};
    }
}

bool isDialog(const QWidget* widget)
{
    return classEndsWith(widget, kDialogClass);
}

bool isInHostTip(const QWidget* widget)
{
    // Stricter than of(), which calls whatever fits no other kind a Window: here a window needs
    // its own class name.
    return classEndsWith(widget, kToastClass) || classEndsWith(widget, kTextLinkClass) ||
           classEndsWith(widget, kWindowClass) || isPage(widget);
}

QList<QWidget*> openPopups(const QWidget* host)
{
    QList<QWidget*> popups;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Pop-ups, tool tips and tool windows count whoever owns them; other windows need `host`
        // among their parents. With a null `host` only those three types are left.
        if (top != host && top->isVisible() &&
            (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip ||
             top->windowType() == Qt::Tool || (host && ownedBy(top, host))))
            popups << top;
    }
    return popups;
}

QString describe(const QWidget* widget)
{
    return QStringLiteral("%1 %2x%3")
        .arg(QLatin1String(widget->metaObject()->className()))
        .arg(widget->width())
        .arg(widget->height());
}

bool pageOnScreen()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        const auto* view = qobject_cast<KCefViewWidget*>(widget);
        if (view && view->isLoaded() && view->isVisible())
            return true;
    }
    return false;
}

bool settled(const QWidget* tip)
{
    KCoreApplication* app = KCoreApplication::instance();
    // The icon loader belongs to the application, so icons loading for another widget hold this
    // tip back as well.
    if (KAppIconLoader* icons = app ? app->getOnlineIconLoader() : nullptr; icons && icons->isLoading())
        return false;
    for (const QNetworkReply* reply : tip->findChildren<QNetworkReply*>()) {
        if (reply->isRunning())
            return false;
    }
    const auto* marks = tip->findChild<QTimer*>(QLatin1String(kCornerMarkTimer));
    // A tip without that timer has no corner marks to wait for.
    return !marks || !marks->isActive();
}

} // namespace tipkind
