/*
 * Turns acts into mouse, key and close events on the widget taken for the current tip, and reports
 * what came of them. playAll hands each act to playOne, which gets a tip from waitForTip and
 * passes it to play; that chooses a handler by the act first and by the tip's kind second. Three
 * lists carry the state between acts: settle enters a tip in m_seen and starts watching it,
 * playOne enters it in m_played, and eventFilter enters it in m_ended when it hides, after which
 * currentTip passes over it.
 */
#include "actplayer.h"

#include "hostevents.h"
#include "tipscreenshot.h"
#include "widgetnames.h"

#include "testing/widgettesting.h"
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

namespace {

using hostevents::drainPostedEvents;
using hostevents::mouseClick;
using hostevents::waitFor;

const char kX11Platform[] = "xcb";
const char kArrowPopupClass[] = "KArrowOuterDlg";
// The pop-up's text while its picture downloads.
const char kLoadingText[] = "loading...";
constexpr int kDialogButtons = 3;

// Keeps the order findChildren gives, and hidden buttons take no index: of three buttons with the
// second hidden, index 1 is the third. A button inside a hidden parent counts as hidden too.
QList<QAbstractButton*> visibleButtons(QWidget* parent)
{
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>()) {
        if (button->isVisible())
            buttons << button;
    }
    return buttons;
}

// The name a click reports: the object name the module gave the widget, else its class.
QString nameOf(const QWidget* widget)
{
    const QString name = widgetnames::spyName(widget);
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// The mouse on `element` as the platform lets the host put it there.
void moveMouseOnto(QWidget* element)
{
    const QPoint local = element->rect().center();
    const QPoint global = element->mapToGlobal(local);
    if (QGuiApplication::platformName() == QLatin1String(kX11Platform)) {
        // A real X server: the pointer itself moves, and the window system says what it left and entered.
        QCursor::setPos(global);
        return;
    }
    // The offscreen platform hands the pointer to whichever window's rectangle holds it, input
    // transparent or not (the pop-up's reaches up over the element): only the element's enter event,
    // the pointer stays put.
    QEnterEvent enter(local, element->mapTo(element->window(), local), global);
    QApplication::sendEvent(element, &enter);
}

} // namespace

// The stream is held by reference and must outlive the player. The host is held by a QPointer,
// which goes null when the window is deleted.
ActPlayer::ActPlayer(QWidget* host, QTextStream& err, std::function<int()> remainingMs,
                     std::function<bool()> runQuiet)
    : m_host(host)
    , m_err(err)
    , m_remainingMs(std::move(remainingMs))
    , m_runQuiet(std::move(runQuiet))
{}

bool ActPlayer::playAll(const QList<HostAct>& acts)
{
    for (const HostAct& act : acts) {
        if (playOne(act) == Played)
            continue;
        // settle fills m_seen before it waits, so a tip that vanished while settling counts as
        // having come. An empty list means that no wait found a tip at all.
        if (m_seen.isEmpty()) {
            m_err << "act " << act.text << ": no tip came on screen to act on" << Qt::endl;
            return false;
        }
        m_err << "act " << act.text << ": no tip to act on" << Qt::endl;
        // Running out of tips after one has come is no failure: the remaining acts are dropped,
        // but the last look below still happens and the result is true.
        break;
    }
    // The last sight of the tip for the screenshot: without acts, once one is up.
    if (m_screenshot && m_screenshot->wanted()) {
        QWidget* tip = acts.isEmpty() ? waitForTip(false) : currentTip();
        // currentTip can return a tip that the last act brought up and no wait has settled yet;
        // such a tip is not in m_seen and gets no last look.
        if (tip && m_seen.contains(tip))
            m_screenshot->look(m_host, tip);
    }
    return true;
}

ActPlayer::Outcome ActPlayer::playOne(const HostAct& act)
{
    // Has to come before the wait below: this act looks for a tip no act has played on, while the
    // others take the one on screen, played on or not.
    if (act.kind == HostAct::Wait) {
        playWait();
        return Played;
    }
    QPointer<QWidget> tip = waitForTip(false);
    // A shot goes ahead without a tip, so it never ends the run. It also leaves m_played alone, so
    // a later wait act can still return the same tip.
    if (act.kind == HostAct::Shot) {
        playShot(tip);
        return Played;
    }
    if (!tip)
        return NoTip;
    // Entered before the act is played, so a refused act counts as well and a later wait act skips
    // this tip.
    m_played << tip;
    if (m_screenshot)
        m_screenshot->look(m_host, tip);
    if (play(act, tip))
        drainPostedEvents();
    // Played says that there was a tip, not that the act worked: after a refusal the next act
    // still gets its turn.
    return Played;
}

void ActPlayer::playWait()
{
    // Nothing new coming up is a settled screen too.
    if (QWidget* next = waitForTip(true))
        m_err << "act wait: " << tipkind::name(tipkind::of(next)) << " on screen" << Qt::endl;
    else
        m_err << "act wait: no other tip came" << Qt::endl;
}

void ActPlayer::playShot(QWidget* tip)
{
    const bool taken = m_screenshot && m_screenshot->take(m_host, tip);
    m_err << "act shot: " << (taken ? "taken" : "nothing to take") << Qt::endl;
}

QWidget* ActPlayer::currentTip() const
{
    // Nothing is taken out of m_ended, so a tip that hid once is passed over even if it is shown
    // again.
    const auto wanted = [this](QWidget* tip) { return tip->isVisible() && !m_ended.contains(tip); };
    // A dialog over the host window is what the user faces first.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (tipkind::isDialog(top) && wanted(top))
            return top;
    }
    if (m_host) {
        for (QWidget* child : m_host->findChildren<QWidget*>()) {
            if (tipkind::isInHostTip(child) && wanted(child))
                return child;
        }
    }
    if (m_delivered && wanted(m_delivered))
        return m_delivered;
    return nullptr;
}

bool ActPlayer::idle() const
{
    if (m_runQuiet())
        return true;
    if (!currentTip())
        return false; // something is open and no tip is up: one is on its way
    // Delivering events can open answers, so this must come before the count is read.
    drainPostedEvents();
    // Compared with the count at settling, not with zero, as answers may already be open then.
    // With 2 open at settling, a third one makes this false until the count is back at 2.
    return hostevents::openAnswers() <= m_openWhenSettled;
}

QWidget* ActPlayer::waitForTip(bool fresh)
{
    QWidget* tip = nullptr;
    // A fresh tip can come only while the user is not the one the run waits for.
    waitFor(
        [&] {
            tip = currentTip();
            if (tip && !(fresh && m_played.contains(tip)))
                return true;
            // Without this reset, a fresh wait that ends because the run is idle would return the
            // tip already played on instead of null.
            tip = nullptr;
            return fresh ? idle() : m_runQuiet();
        },
        m_remainingMs());
    // A tip seen before is not settled again, which keeps its "tip on screen" line single and
    // m_openWhenSettled as it was.
    if (!tip || m_seen.contains(tip))
        return tip;
    // A tip that went away while settling is skipped and the wait starts over, with the time left
    // asked for anew.
    return settle(tip) ? tip : waitForTip(fresh);
}

// A tip's first sight: on screen once what it loads and arranges is in, and what its show posted has
// been delivered.
bool ActPlayer::settle(QWidget* tip)
{
    m_seen << tip;
    m_kinds.insert(tip, tipkind::of(tip));
    // Installed before the wait below, so that a tip hiding while it settles is still entered in
    // m_ended.
    tip->installEventFilter(this);
    // The wait runs events that may delete the tip. A null guard ends the wait and makes the
    // result false.
    QPointer<QWidget> guard = tip;
    waitFor([&] { return !guard || tipkind::settled(guard); }, m_remainingMs());
    drainPostedEvents();
    if (!guard || !guard->isVisible())
        return false;
    // Read after the drain, so answers opened by the tip's own show belong to the baseline idle
    // compares with.
    m_openWhenSettled = hostevents::openAnswers();
    m_err << "tip on screen: " << tipkind::name(tipkind::of(tip)) << " " << tipkind::describe(tip)
          << Qt::endl;
    return true;
}

bool ActPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        auto* tip = qobject_cast<QWidget*>(watched);
        // A tip may hide more than once, but its end is reported only the first time.
        if (tip && !m_ended.contains(tip)) {
            m_ended << tip;
            m_err << "tip ended: " << tipkind::name(m_kinds.value(tip)) << Qt::endl;
        }
    }
    // The base class returns false, so the tip still gets its own hide event.
    return QObject::eventFilter(watched, event);
}

// True when the act was carried out, which makes playOne deliver what it posted; false when it was
// refused.
bool ActPlayer::play(const HostAct& act, QWidget* tip)
{
    // These acts are handled before the tip's kind is looked at; hover and failPage check the kind
    // themselves.
    switch (act.kind) {
    case HostAct::CloseHost:
        return closeHost();
    case HostAct::Click:
        clickCentre(act, tip);
        return true;
    case HostAct::ButtonText:
        return clickText(act, tip);
    case HostAct::Hover:
        return hover(act, tip);
    case HostAct::LoadError:
        return failPage(act, tip);
    default:
        break;
    }
    switch (tipkind::of(tip)) {
    case TipKind::Window:
        return playOnWindow(act, tip);
    case TipKind::Page:
        return playOnPage(act);
    default:
        return playOnParts(act, tip);
    }
}

// Close, button[:N] and label:N on a toast, text link, dialog or questionnaire.
bool ActPlayer::playOnParts(const HostAct& act, QWidget* tip)
{
    const TipKind kind = tipkind::of(tip);
    const tipkind::Parts parts = tipkind::parts(kind);
    if (act.kind == HostAct::Close)
        return clickNamed(act, tip, QLatin1String(parts.close));
    if (act.kind == HostAct::Label) {
        // The label name is a pattern whose %1 takes the index; a null one means this kind has no
        // clickable labels.
        if (parts.label)
            return clickNamed(act, tip, QString::fromLatin1(parts.label).arg(act.index));
        refuse(act, QStringLiteral("a %1 has no clickable labels (a text link and the questionnaire do)")
                        .arg(tipkind::name(kind)));
        return false;
    }
    // Must precede the index check below, since a dialog can show several buttons where the other
    // kinds have one.
    if (kind == TipKind::Dialog)
        return clickDialogButton(act, tip);
    if (act.index > 0) {
        refuse(act, QStringLiteral("a %1 has one operation button (button:0)").arg(tipkind::name(kind)));
        return false;
    }
    return clickNamed(act, tip, QLatin1String(parts.button));
}

bool ActPlayer::playOnWindow(const HostAct& act, QWidget* window)
{
    if (act.kind == HostAct::Close)
        return closeWindow(window);
    if (act.kind != HostAct::Button) {
        refuse(act, QStringLiteral("a widget tip's window takes close, close-host, button[:N], a button's "
                                   "text and click"));
        return false;
    }
    const QList<QAbstractButton*> buttons = visibleButtons(window);
    // The index counts from 0: with two visible buttons, 0 and 1 are accepted and 2 is refused.
    if (act.index >= buttons.size()) {
        refuse(act, QStringLiteral("the window has no button %1").arg(act.index));
        return false;
    }
    QAbstractButton* button = buttons.at(act.index);
    if (!clickOn(act, button, QString::fromLatin1(button->metaObject()->className())))
        return false;
    reportPopups();
    return true;
}

bool ActPlayer::playOnPage(const HostAct& act)
{
    if (act.kind != HostAct::Close) {
        refuse(act, QStringLiteral("a tip's web page takes close, close-host, load-error and click"));
        return false;
    }
    // Written before the page closes, so that a "tip ended" line the closing brings comes after
    // it.
    m_err << "act close: on the tip's page" << Qt::endl;
    // The page closes its view, as its own close button does.
    platform::testing::closeWebViewPages();
    return true;
}

bool ActPlayer::failPage(const HostAct& act, QWidget* tip)
{
    if (tipkind::of(tip) != TipKind::Page) {
        refuse(act, QStringLiteral("plays only on a tip's web page (a survey pop-up)"));
        return false;
    }
    m_err << "act load-error: on the tip's page" << Qt::endl;
    platform::testing::failWebViewLoads();
    return true;
}

bool ActPlayer::clickNamed(const HostAct& act, QWidget* tip, const QString& name)
{
    QWidget* target = widgetnames::namedChild(tip, name);
    // A part that exists but is hidden is refused just like a missing one.
    if (!target || !target->isVisible()) {
        refuse(act, QStringLiteral("the %1 shows no %2").arg(tipkind::name(tipkind::of(tip)), name));
        return false;
    }
    return clickOn(act, target, name);
}

// A button showing the act's text, in the tip or a pop-up of its.
bool ActPlayer::clickText(const HostAct& act, QWidget* tip)
{
    // The tip comes first, so its button wins over one with the same text in a pop-up. The
    // comparison is exact and includes mnemonic marks: a button set to "&OK" does not match "OK".
    QList<QWidget*> places{tip};
    places += tipkind::openPopups(m_host);
    for (QWidget* place : places) {
        for (QAbstractButton* button : visibleButtons(place)) {
            if (button->text() == act.text)
                return clickOn(act, button, nameOf(button));
        }
    }
    refuse(act,
           QStringLiteral("the %1 shows no button \"%2\"").arg(tipkind::name(tipkind::of(tip)), act.text));
    return false;
}

bool ActPlayer::clickDialogButton(const HostAct& act, QWidget* dialog)
{
    auto* content = qobject_cast<KLiteContentDlg*>(dialog);
    QList<QWidget*> buttons;
    // For a dialog that is no KLiteContentDlg the loop does not run, and the act is refused with 0
    // buttons.
    for (int i = 0; content && i < kDialogButtons; ++i) {
        // The act's index counts shown buttons, not the dialog's own numbers: with button 0
        // hidden, button:0 clicks the dialog's button 1.
        if (QWidget* button = content->getDlgButton(i); button && !button->isHidden())
            buttons << button;
    }
    if (act.index >= buttons.size()) {
        refuse(act, QStringLiteral("the dialog shows %1 buttons").arg(buttons.size()));
        return false;
    }
    return clickNamed(act, dialog, widgetnames::spyName(buttons.at(act.index)));
}

bool ActPlayer::clickOn(const HostAct& act, QWidget* target, const QString& name)
{
    if (!target->isEnabled()) {
        refuse(act, QStringLiteral("%1 is disabled").arg(name));
        return false;
    }
    // Caption and report come before the click, because the click may delete the target.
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
    drainPostedEvents();
    return true;
}

void ActPlayer::clickCentre(const HostAct& act, QWidget* tip)
{
    QWidget* target = tip;
    QPoint at(tip->width() / 2, tip->height() / 2);
    if (QWidget* child = tip->childAt(at)) {
        // The click position must be in the coordinates of the widget that receives it. In a
        // 200x100 tip the centre is (100, 50); for a child whose corner lies at (80, 40) that
        // becomes (20, 10).
        at = child->mapFrom(tip, at);
        target = child;
    }
    mouseClick(target, at);
    drainPostedEvents();
    m_err << "act " << act.text << ": clicked " << target->metaObject()->className() << Qt::endl;
    reportPopups();
}

// A widget tip's window: Escape on its open pop-up, else the window closes.
bool ActPlayer::closeWindow(QWidget* window)
{
    const QList<QWidget*> popups = tipkind::openPopups(m_host);
    if (popups.isEmpty()) {
        window->close();
        drainPostedEvents();
        m_err << "act close: the window closed" << Qt::endl;
        return true;
    }
    // One close act deals with one pop-up, the last on the list, and leaves the window open.
    // Escape may delete the pop-up, so its description is taken beforehand and a null pointer
    // later reads as closed.
    QPointer<QWidget> popup = popups.last();
    const QString name = tipkind::describe(popup);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &escape);
    drainPostedEvents();
    m_err << "act close: " << name << (popup && popup->isVisible() ? " still open" : " closed") << Qt::endl;
    return true;
}

bool ActPlayer::closeHost()
{
    if (!m_closeHost || !m_host) {
        m_err << "act close-host: there is no host window to close" << Qt::endl;
        return false;
    }
    m_err << "act close-host: the host window closes" << Qt::endl;
    // Called after the report, so that lines about tips ending with the window follow it.
    m_closeHost();
    return true;
}

bool ActPlayer::hover(const HostAct& act, QWidget* toast)
{
    if (tipkind::of(toast) != TipKind::Toast) {
        refuse(act, QStringLiteral("only a toast has a hover element with a pop-up"));
        return false;
    }
    auto* element = toast->findChild<KLiteClickableLabel*>();
    if (!element || !element->isVisible()) {
        refuse(act, QStringLiteral("the toast has no hover element"));
        return false;
    }
    moveMouseOnto(element);
    m_err << "act " << act.text << ": the mouse on " << widgetnames::spyName(element) << " \""
          << element->text() << "\"" << Qt::endl;
    reportArrowPopup(act);
    return true;
}

// The hover's pop-up shows a picture once it is downloaded, else a text; it stays while the mouse is on
// the element.
void ActPlayer::reportArrowPopup(const HostAct& act)
{
    QPointer<QWidget> popup;
    QLabel* content = nullptr;
    waitFor(
        [&] {
            // Each round searches again from nothing, as a pop-up found earlier may have closed
            // since. The class name is matched by its ending, so a namespace in front of it does
            // not matter.
            popup = nullptr;
            for (QWidget* window : tipkind::openPopups(m_host)) {
                if (QLatin1String(window->metaObject()->className())
                        .endsWith(QLatin1String(kArrowPopupClass)))
                    popup = window;
            }
            content = popup ? popup->findChild<QLabel*>() : nullptr;
            // A label showing a picture has an empty text, so the picture's arrival ends the wait
            // as well. If time runs out first, the loading text is what gets reported below.
            return content && content->text() != QLatin1String(kLoadingText);
        },
        m_remainingMs());
    if (!popup) {
        m_err << "act " << act.text << ": no pop-up came" << Qt::endl;
        return;
    }
    drainPostedEvents();
    // The drain may have closed the pop-up that the wait found.
    if (!popup || !popup->isVisible()) {
        m_err << "act " << act.text << ": the pop-up closed again" << Qt::endl;
        return;
    }
    m_err << "pop-up shown: " << tipkind::describe(popup);
    // The pixmap is null when the label shows text. Line breaks in that text are written as \n to
    // keep the report on one line.
    const QPixmap picture = content ? content->pixmap(Qt::ReturnByValue) : QPixmap();
    if (!picture.isNull())
        m_err << " picture " << picture.width() << "x" << picture.height();
    else if (content)
        m_err << " text \"" << content->text().replace(QLatin1Char('\n'), QLatin1String("\\n")) << "\"";
    m_err << Qt::endl;
}

void ActPlayer::reportPopups()
{
    // Lists whatever is open now, including pop-ups that were there before the act, and writes
    // nothing when there are none.
    for (const QWidget* popup : tipkind::openPopups(m_host))
        m_err << "pop-up shown: " << tipkind::describe(popup) << Qt::endl;
}

// Only writes the reason; the caller still has to return false itself.
void ActPlayer::refuse(const HostAct& act, const QString& why)
{
    m_err << "act " << act.text << ": " << why << Qt::endl;
}
