/*
 * Plays a list of acts on the windows an operation opens, while the caller waits for its answers.
 * A timer started in the constructor calls step(), which carries out at most one act per tick and
 * keeps their order; runUntilAnswered() spins the event loop in which those ticks arrive.
 */
#include "operationplay.h"

#include "hostevents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>

namespace {

// How often the host looks for the operation window to play on.
constexpr int kActPollMs = 20;
const char kCloseAct[] = "close";
const char kShotAct[] = "shot";

} // namespace

// `window` is kept by reference, so the close act empties the caller's own pointer. The answers
// open at this moment are recorded as the baseline for the quiet wait at the end.
OperationPlay::OperationPlay(QStringList acts, std::unique_ptr<QWidget>& window, const QSet<QWidget*>& before,
                             const QPointer<QWidget>* delivered)
    : m_acts(std::move(acts))
    , m_window(window)
    , m_before(before)
    , m_delivered(delivered)
    , m_openBefore(hostevents::openAnswers())
{
    connect(&m_timer, &QTimer::timeout, this, &OperationPlay::step);
    m_timer.start(kActPollMs);
}

bool OperationPlay::hasShotAct() const
{
    return m_acts.contains(QLatin1String(kShotAct));
}

QList<QWidget*> OperationPlay::operationWindows() const
{
    QList<QWidget*> windows;
    // Listed first, so its buttons are tried before those of other windows; the QPointer reads as
    // null once the widget is destroyed.
    if (m_delivered && *m_delivered)
        windows << m_delivered->data();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden ones too: a pop-up may wait for its moment to show.
        if (!m_before.contains(widget) && widget != m_window.get())
            windows << widget;
    }
    // Pop-ups and other tips that live inside the host window.
    if (m_window) {
        for (QWidget* child : m_window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !windows.contains(child))
                windows << child;
        }
    }
    return windows;
}

void OperationPlay::step()
{
    if (m_acts.isEmpty()) {
        m_timer.stop();
        return;
    }
    const QList<QWidget*> windows = operationWindows();
    if (windows.isEmpty() || (m_hold && m_hold()))
        return;
    // The act stays at the head until it is carried out: a button that is missing or disabled is
    // looked for again on the next tick, and the acts behind it wait.
    const QString act = m_acts.first();
    if (m_cue && act == QLatin1String(kShotAct)) {
        m_cue();
        m_acts.removeFirst();
        return;
    }
    if (act == QLatin1String(kCloseAct)) {
        m_window.reset(); // the host window goes, and the operation's windows with it
        m_acts.removeFirst();
        return;
    }
    for (QWidget* window : windows) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->text() == act && button->isEnabled()) {
                // The click may destroy widgets in these lists, so the search must end right after
                // it.
                button->click();
                m_acts.removeFirst();
                return;
            }
        }
    }
}

void OperationPlay::runUntilAnswered(const int& answers, int timeoutMs, int waitMs,
                                     std::function<bool()> busy)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // `answers` is a reference, so each poll sees the count as it stands while the loop runs.
        if (answers > 0 && (done() || !hasWindows()) && !(busy && busy()))
            loop.quit();
    });
    poll.start(kActPollMs);
    // Ends the loop whatever is still pending; with `answers` still 0 the quiet wait below is
    // skipped.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    poll.stop();
    if (answers > 0)
        hostevents::waitForQuiet(m_openBefore, waitMs);
}
