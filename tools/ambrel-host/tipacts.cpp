/*
 * Plays a list of user acts on the tips that come up over the host window and reports each outcome
 * to m_err. playAll gets a tip from waitForTip, which polls currentTip, and hands it to play,
 * which picks the widget to click from the act's name and the tip's kind. Tips and their parts are
 * recognised mostly by class name and by a dynamic property. Three records last across acts: tips
 * already settled, tips played on, and tips that ended. The last is filled by eventFilter on Hide,
 * so an act that closes its tip lets the next act move on to another one.
 */
#include "tipacts.h"

#include "hostevents.h"

#include "host/kappiconloader.h"
#include "host/kcoreapplication.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteclickablelabel.h"
#include "vmolite/widgets/klitecontentdlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>

namespace {

using hostevents::drainPostedEvents;
using hostevents::mouseClick;
using hostevents::waitFor;
const char kX11Platform[] = "xcb";

const char kActClose[] = "close";
const char kActButton[] = "button";
const char kActLabel[] = "label";
const char kActHover[] = "hover";
const char kActWait[] = "wait";
const char kActClick[] = "click";
const char kActShot[] = "shot";
const char kActLoadError[] = "load-error";

const char kSpyName[] = "qtspyName";
const char kToastClass[] = "KOperationToast";
const char kTextLinkClass[] = "KOperationTextLink";
const char kDialogClass[] = "KOperationPanelDlg";
const char kArrowPopupClass[] = "KArrowOuterDlg";
const char kDialogClose[] = "KLiteContentDlg_closeButton";
const char kQuestionnaireSubmit[] = "PayRetainWidgetPrivate_submitBtn_";
// The %1 takes the act's index as typed, so label:2 looks for the name ending in _2.
const char kQuestionnaireReason[] = "PayRetainWidgetPrivate_reasonBtn_%1";
const char kToastButton[] = "KOperationToast_button_vip";
const char kToastClose[] = "KOperationToast_button_close";
const char kTextLinkIcon[] = "KOperationTextLink_iconButton";
const char kTextLinkLabel[] = "KOperationTextLink_label_%1";
const char kTextLinkClose[] = "KOperationTextLink_button_close";
// The pop-up's text while its picture downloads.
const char kLoadingText[] = "loading...";
// Upper bound of the slots play asks the dialog for: 0, 1 and 2.
constexpr int kDialogButtons = 3;

// An object without the property gives an empty string, which matches none of the names above.
QString spyName(const QObject* object)
{
    return object->property(kSpyName).toString();
}

// Searches all descendants, not just direct children, and takes the first match even if it is
// hidden, so the caller has to check visibility itself.
QWidget* namedChild(QWidget* parent, const QString& name)
{
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (spyName(child) == name)
            return child;
    }
    return nullptr;
}

bool isShown(const QPointer<QWidget>& tip)
{
    return tip && tip->isVisible();
}

// Whether `widget` belongs to `host` through its parents (isAncestorOf stops at window boundaries).
bool ownedBy(const QWidget* widget, const QWidget* host)
{
    for (const QWidget* owner = widget->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == host)
            return true;
    }
    return false;
}

// Compares the end of the name because className() includes any namespace: "x::KOperationToast"
// counts as a KOperationToast.
bool classEndsWith(const QWidget* widget, const char* name)
{
    return QLatin1String(widget->metaObject()->className()).endsWith(QLatin1String(name));
}

} // namespace

// Acts are appended as they are read, so after a false return the list still holds those before
// the bad value.
bool TipActs::parse(const QStringList& values, QList<Act>* acts, QString* error)
{
    // At most three digits, so the index stays within 0 to 999 and toInt cannot overflow;
    // "button:1000" does not match and is refused below as an unknown act.
    static const QRegularExpression form(QStringLiteral("^(button|label)(?::(\\d{1,3}))?$"));
    for (const QString& value : values) {
        Act act;
        act.text = value;
        act.name = value;
        const QRegularExpressionMatch indexed = form.match(value);
        if (indexed.hasMatch()) {
            act.name = indexed.captured(1);
            // A bare "button" captures nothing and toInt gives 0, the first button; "button:2"
            // gives the name "button" and index 2, while act.text keeps the full value for
            // messages.
            act.index = indexed.captured(2).toInt();
            if (act.name == QLatin1String(kActLabel) && indexed.captured(2).isEmpty()) {
                *error = QStringLiteral("--act label takes the label's number: label:N");
                return false;
            }
        } else if (!QStringList{kActClose, kActHover, kActWait, kActClick, kActShot, kActLoadError}.contains(
                       value)) {
            *error = QStringLiteral("--act takes close, button[:N], label:N, hover, wait, click, shot or "
                                    "load-error (not \"%1\")")
                         .arg(value);
            return false;
        }
        acts->append(act);
    }
    return true;
}

QString TipActs::helpText()
{
    return QStringLiteral(
        "show: play the user on the tip on screen (repeatable, in order; an act that ends its tip "
        "moves on to the next tip that comes up). close: a toast's, text link's, dialog's or "
        "questionnaire's close button (a widget tip's window: Escape on its open pop-up, else the "
        "window closes). button[:N]: the N-th operation button from 0 (bare: the first): a toast's "
        "operation button, a text link's icon, a dialog's N-th button, the questionnaire's submit "
        "button, a widget tip's N-th button. label:N: the N-th clickable label from 0: a text link's "
        "label, the questionnaire's reason N (the last is the free-text \"others\"). hover: the mouse "
        "on a toast's hover element (under an X server the pointer itself moves onto it), so its arrow "
        "pop-up shows its picture or text and stays while the mouse is there. wait: wait for a "
        "tip no act played on yet (the next one), then let it settle. click: a click at the tip's "
        "centre. shot: take the --screenshot now. A survey pop-up's page (--type 3): close (the page "
        "closes its view), load-error (the page fails to load).");
}

// The two callables are kept and asked anew at each wait, so a wait late in the run gets the time
// left then, not the time left at construction.
TipActs::TipActs(QWidget* host, QTextStream& err, std::function<int()> remainingMs,
                 std::function<bool()> runQuiet)
    : m_host(host)
    , m_err(err)
    , m_remainingMs(std::move(remainingMs))
    , m_runQuiet(std::move(runQuiet))
{}

// Pop-up, tooltip and tool windows count whoever owns them; any other window type, such as a plain
// dialog, counts only when its parent chain leads to the host.
QList<QWidget*> TipActs::openPopups(const QWidget* host)
{
    QList<QWidget*> popups;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != host && top->isVisible() &&
            (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip ||
             top->windowType() == Qt::Tool || ownedBy(top, host)))
            popups << top;
    }
    return popups;
}

QString TipActs::describe(const QWidget* widget)
{
    return QStringLiteral("%1 %2x%3")
        .arg(QLatin1String(widget->metaObject()->className()))
        .arg(widget->width())
        .arg(widget->height());
}

// The questionnaire has the same class as the dialog, so the presence of its submit button tells
// them apart. Whatever matches no known class is a Window, which is how a delivered widget is
// normally classed.
TipActs::Kind TipActs::kindOf(const QWidget* tip)
{
    if (!tip)
        return NoTip;
    if (classEndsWith(tip, kToastClass))
        return Toast;
    if (classEndsWith(tip, kTextLinkClass))
        return TextLink;
    if (classEndsWith(tip, kDialogClass)) {
        for (const QWidget* child : tip->findChildren<QWidget*>()) {
            if (spyName(child) == QLatin1String(kQuestionnaireSubmit))
                return Questionnaire;
        }
        return Dialog;
    }
    return Window;
}

QString TipActs::kindName(Kind kind)
{
    switch (kind) {
    case Toast:
        return QStringLiteral("toast");
    case TextLink:
        return QStringLiteral("text link");
    case Dialog:
        return QStringLiteral("dialog");
    case Questionnaire:
        return QStringLiteral("questionnaire");
    case Window:
        return QStringLiteral("window");
    case NoTip:
        break;
    }
    return QStringLiteral("nothing");
}

// The order sets priority: a dialog first, then a toast or text link inside the host, then the
// delivered widget. A tip once recorded as ended is passed over even if it is visible again.
QWidget* TipActs::currentTip() const
{
    const auto wanted = [this](QWidget* tip) { return tip->isVisible() && !m_ended.contains(tip); };
    // A dialog over the host window is what the user faces first.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (classEndsWith(top, kDialogClass) && wanted(top))
            return top;
    }
    for (QWidget* child : m_host->findChildren<QWidget*>()) {
        if ((classEndsWith(child, kToastClass) || classEndsWith(child, kTextLinkClass)) && wanted(child))
            return child;
    }
    if (m_delivered && wanted(m_delivered))
        return m_delivered;
    return nullptr;
}

// Tells whether waiting for a further tip is pointless. With a tip up, it compares the open
// answers with the count taken when the last tip settled: if that was 2 and a click raises it to
// 3, the wait goes on until it is back to 2 or a new tip shows.
bool TipActs::idle() const
{
    if (m_runQuiet())
        return true;
    if (!currentTip())
        return false; // something is open and no tip is up: one is on its way
    drainPostedEvents();
    return hostevents::openAnswers() <= m_openWhenSettled;
}

// With `fresh`, tips already played on do not count and the wait gives up once idle() holds;
// otherwise any current tip will do and only a quiet run ends the wait early. Gives null when it
// ends without a tip.
QWidget* TipActs::waitForTip(bool fresh)
{
    QWidget* tip = nullptr;
    // A fresh tip can come only while the user is not the one the run waits for.
    waitFor(
        [&] {
            tip = currentTip();
            if (tip && !(fresh && m_played.contains(tip)))
                return true;
            // Cleared on each look, so that giving up while an already played tip is still on
            // screen returns null and not that tip.
            tip = nullptr;
            return fresh ? idle() : m_runQuiet();
        },
        m_remainingMs());
    if (!tip)
        return nullptr;
    // Done once per tip: later calls return a known tip without settling it or reporting it again.
    if (!m_seen.contains(tip)) {
        m_seen << tip;
        tip->installEventFilter(this);
        QPointer<QWidget> guard = tip;
        // A window is on screen once its icon is in too.
        if (kindOf(tip) == Window) {
            if (KAppIconLoader* icons = KCoreApplication::instance()
                                            ? KCoreApplication::instance()->getOnlineIconLoader()
                                            : nullptr)
                waitFor([&] { return !icons->isLoading(); }, m_remainingMs());
        }
        // Laid out, shown and painted: what its show posted has been delivered.
        drainPostedEvents();
        // The waits above run events, so the tip may have been hidden or deleted meanwhile. The
        // search then starts over, and a tip the filter saw hide is not picked again.
        if (!isShown(guard))
            return waitForTip(fresh);
        // Taken after the posted events are delivered, so answers still open for the settled tip
        // itself are part of the baseline and idle() does not take them for signs of another tip.
        m_openWhenSettled = hostevents::openAnswers();
        m_err << "tip on screen: " << kindName(kindOf(tip)) << " " << describe(tip) << Qt::endl;
    }
    return tip;
}

// False only when an act finds no tip, which drops the acts after it. An act that play refuses is
// reported and the list goes on; a wait that brings nothing new is no failure either.
bool TipActs::playAll(const QList<Act>& acts)
{
    for (const Act& act : acts) {
        // Neither shot nor wait marks the tip as played, so a wait after them can still return the
        // same tip.
        if (act.name == QLatin1String(kActShot)) {
            // What the user sees once a tip is up; without one, the host window as it is.
            waitForTip(false);
            if (m_shot)
                m_shot();
            m_err << "act shot: taken" << Qt::endl;
            continue;
        }
        if (act.name == QLatin1String(kActWait)) {
            // Nothing new coming up is a settled screen too.
            if (QWidget* next = waitForTip(true))
                m_err << "act wait: " << kindName(kindOf(next)) << " on screen" << Qt::endl;
            else
                m_err << "act wait: no other tip came" << Qt::endl;
            continue;
        }
        QPointer<QWidget> tip = waitForTip(false);
        if (!tip) {
            m_err << "act " << act.text << ": no tip to act on" << Qt::endl;
            return false;
        }
        // Marked before the act runs, so even a refused act uses up the tip for wait. In "wait,
        // click, wait" the first wait returns tip A, the click marks A, and the second wait needs
        // a tip other than A.
        m_played << tip;
        if (!play(act, tip))
            continue;
        // Lets a hide or close that the click posted arrive now, so the next act does not pick a
        // tip that is just going away.
        drainPostedEvents();
    }
    return true;
}

// Installed on a tip when waitForTip first sees it. The first Hide ends the tip for good; the
// event itself is passed on untouched.
bool TipActs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        auto* tip = qobject_cast<QWidget*>(watched);
        if (tip && !m_ended.contains(tip)) {
            m_ended << tip;
            m_err << "tip ended: " << kindName(kindOf(tip)) << Qt::endl;
        }
    }
    return QObject::eventFilter(watched, event);
}

// False means nothing was clicked: the part is absent, hidden or disabled. The target must be
// enabled, since Qt would drop the click on a disabled widget while the report claimed it was
// made.
bool TipActs::clickNamed(const Act& act, QWidget* tip, const QString& name)
{
    QWidget* target = namedChild(tip, name);
    if (!target || !target->isVisible()) {
        m_err << "act " << act.text << ": the " << kindName(kindOf(tip)) << " shows no " << name << Qt::endl;
        return false;
    }
    if (!target->isEnabled()) {
        m_err << "act " << act.text << ": " << name << " is disabled" << Qt::endl;
        return false;
    }
    // The caption is read and reported before the click, because the click may close the tip and
    // delete the target with it. It also puts this line ahead of any "tip ended" line the click
    // causes.
    QString caption;
    if (const auto* button = qobject_cast<const QAbstractButton*>(target))
        caption = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(target))
        caption = label->text();
    m_err << "act " << act.text << ": clicked " << name;
    if (!caption.isEmpty())
        m_err << " \"" << caption << "\"";
    m_err << Qt::endl;
    mouseClick(target, target->rect().center());
    return true;
}

void TipActs::clickCentre(const Act& act, QWidget* tip)
{
    QWidget* target = tip;
    QPoint at(tip->width() / 2, tip->height() / 2);
    // The click goes to the innermost child under the centre, in that child's own coordinates. In
    // a 300x100 tip the centre is (150, 50); a direct child placed at (100, 30) is clicked at (50,
    // 20). With no child there the tip itself gets it.
    if (QWidget* child = tip->childAt(at)) {
        at = child->mapFrom(tip, at);
        target = child;
    }
    mouseClick(target, at);
    drainPostedEvents();
    m_err << "act " << act.text << ": clicked " << target->metaObject()->className() << Qt::endl;
    for (const QWidget* popup : openPopups(m_host))
        m_err << "pop-up shown: " << describe(popup) << Qt::endl;
}

// False only when there is no visible element to hover. Once the mouse is on it the act counts as
// played, even if no pop-up comes or it closes again.
bool TipActs::hover(const Act& act, QWidget* toast)
{
    KLiteClickableLabel* element = toast->findChild<KLiteClickableLabel*>();
    if (!element || !element->isVisible()) {
        m_err << "act " << act.text << ": the toast has no hover element" << Qt::endl;
        return false;
    }
    const QPoint local = element->rect().center();
    const QPoint global = element->mapToGlobal(local);
    if (QGuiApplication::platformName() == QLatin1String(kX11Platform)) {
        // A real X server: the pointer itself moves, and the window system says what it left and entered.
        QCursor::setPos(global);
    } else {
        // The offscreen platform hands the pointer to whichever window's rectangle holds it, input
        // transparent or not (the pop-up's reaches up over the element): only the element's enter
        // event, the pointer stays put.
        QEnterEvent enter(local, element->mapTo(element->window(), local), global);
        QApplication::sendEvent(element, &enter);
    }
    m_err << "act " << act.text << ": the mouse on " << spyName(element) << " \"" << element->text() << "\""
          << Qt::endl;

    // The pop-up shows a picture once it is downloaded, else a text.
    QWidget* popup = nullptr;
    QLabel* content = nullptr;
    waitFor(
        [&] {
            // Looked up afresh each time, since a pop-up found on an earlier look may be gone by
            // now. A label showing a picture has an empty text, so it ends the wait just as a
            // final text does.
            popup = nullptr;
            for (QWidget* window : openPopups(m_host)) {
                if (classEndsWith(window, kArrowPopupClass))
                    popup = window;
            }
            content = popup ? popup->findChild<QLabel*>() : nullptr;
            return content && content->text() != QLatin1String(kLoadingText);
        },
        m_remainingMs());
    if (!popup) {
        m_err << "act " << act.text << ": no pop-up came" << Qt::endl;
        return true;
    }
    // With the pointer still on the element the pop-up stays.
    QPointer<QWidget> shown = popup;
    // Gives a close that is already posted the chance to arrive before the pop-up is described;
    // the guarded pointer turns null if that deletes it.
    drainPostedEvents();
    if (!shown || !shown->isVisible()) {
        m_err << "act " << act.text << ": the pop-up closed again" << Qt::endl;
        return true;
    }
    m_err << "pop-up shown: " << describe(popup);
    const QPixmap picture = content ? content->pixmap(Qt::ReturnByValue) : QPixmap();
    if (!picture.isNull())
        m_err << " picture " << picture.width() << "x" << picture.height();
    else if (content)
        m_err << " text \"" << content->text().replace(QLatin1Char('\n'), QLatin1String("\\n")) << "\"";
    m_err << Qt::endl;
    return true;
}

// Handles button and close for a delivered widget; click has been dealt with by play, and the
// other acts are refused here.
bool TipActs::playOnWindow(const Act& act, QWidget* window)
{
    if (act.name == QLatin1String(kActButton)) {
        QList<QAbstractButton*> buttons;
        // Only visible buttons are numbered, in the order of the object tree and not by position
        // on screen. If the first of three is hidden, button:0 clicks the second.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisible())
                buttons << button;
        }
        if (act.index >= buttons.size()) {
            m_err << "act " << act.text << ": the window has no button " << act.index << Qt::endl;
            return false;
        }
        QAbstractButton* button = buttons.at(act.index);
        mouseClick(button, button->rect().center());
        drainPostedEvents();
        m_err << "act " << act.text << ": clicked " << button->metaObject()->className() << Qt::endl;
        for (const QWidget* popup : openPopups(m_host))
            m_err << "pop-up shown: " << describe(popup) << Qt::endl;
        return true;
    }
    if (act.name == QLatin1String(kActClose)) {
        // An open pop-up takes the close first, so closing a window with one pop-up over it takes
        // two close acts: the first sends Escape to the pop-up, the second closes the window.
        const QList<QWidget*> popups = openPopups(m_host);
        if (!popups.isEmpty()) {
            QPointer<QWidget> popup = popups.last();
            // Described before Escape is sent, as the pop-up may not exist afterwards.
            const QString name = describe(popup);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(popup, &escape);
            drainPostedEvents();
            m_err << "act close: " << name << (popup && popup->isVisible() ? " still open" : " closed")
                  << Qt::endl;
        } else {
            window->close();
            drainPostedEvents();
            m_err << "act close: the window closed" << Qt::endl;
        }
        return true;
    }
    m_err << "act " << act.text << ": a widget tip's window takes close, button[:N] and click" << Qt::endl;
    return false;
}

// The order of the checks matters: click works on any kind, hover is settled next, and a Window
// then leaves for playOnWindow. What remains is close, label or button on a toast, text link,
// dialog or questionnaire. True means the act was played, false that it was refused and reported.
bool TipActs::play(const Act& act, QWidget* tip)
{
    const Kind kind = kindOf(tip);
    const QString name = act.name;
    if (name == QLatin1String(kActLoadError)) {
        m_err << "act load-error: plays only on a tip's web page (a survey pop-up, --type 3)" << Qt::endl;
        return false;
    }
    if (name == QLatin1String(kActClick)) {
        clickCentre(act, tip);
        return true;
    }
    if (name == QLatin1String(kActHover)) {
        if (kind == Toast)
            return hover(act, tip);
        m_err << "act hover: only a toast has a hover element with a pop-up" << Qt::endl;
        return false;
    }
    if (kind == Window)
        return playOnWindow(act, tip);
    if (name == QLatin1String(kActClose)) {
        switch (kind) {
        case Toast:
            return clickNamed(act, tip, QLatin1String(kToastClose));
        case TextLink:
            return clickNamed(act, tip, QLatin1String(kTextLinkClose));
        // Dialog and questionnaire share one class and are closed by the same button.
        default:
            return clickNamed(act, tip, QLatin1String(kDialogClose));
        }
    }
    if (name == QLatin1String(kActLabel)) {
        if (kind == TextLink)
            return clickNamed(act, tip, QString::fromLatin1(kTextLinkLabel).arg(act.index));
        if (kind == Questionnaire)
            return clickNamed(act, tip, QString::fromLatin1(kQuestionnaireReason).arg(act.index));
        m_err << "act " << act.text << ": a " << kindName(kind)
              << " has no clickable labels (a text link and the questionnaire do)" << Qt::endl;
        return false;
    }
    // button[:N]
    if (kind == Dialog) {
        auto* dialog = qobject_cast<KLiteContentDlg*>(tip);
        QList<QWidget*> buttons;
        // Hidden slots are skipped before counting: with slots 0 and 2 shown and 1 hidden,
        // button:1 means slot 2. If the cast fails the list stays empty and the act is refused
        // with "shows 0 buttons".
        for (int i = 0; dialog && i < kDialogButtons; ++i) {
            if (QWidget* button = dialog->getDlgButton(i); button && !button->isHidden())
                buttons << button;
        }
        if (act.index >= buttons.size()) {
            m_err << "act " << act.text << ": the dialog shows " << buttons.size() << " buttons" << Qt::endl;
            return false;
        }
        // Goes through the button's name so that the visibility and enabled checks of clickNamed
        // apply here too.
        return clickNamed(act, tip, spyName(buttons.at(act.index)));
    }
    if (act.index > 0) {
        m_err << "act " << act.text << ": a " << kindName(kind) << " has one operation button (button:0)"
              << Qt::endl;
        return false;
    }
    switch (kind) {
    case Toast:
        return clickNamed(act, tip, QLatin1String(kToastButton));
    case TextLink:
        return clickNamed(act, tip, QLatin1String(kTextLinkIcon));
    // Only the questionnaire gets here: Dialog and Window have returned above.
    default:
        return clickNamed(act, tip, QLatin1String(kQuestionnaireSubmit));
    }
}
