#pragma once

#include "hostact.h"
#include "tipkind.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextStream>
#include <QWidget>

#include <functional>

class TipScreenshot;

// The user on whatever tip or dialog the host has on screen, one act after the other, the same for
// every command that shows one: a toast, text link, survey page or widget tip's window in the host
// window, a dialog or reasons questionnaire over it. Each act waits for a tip to play on; an act that
// ends its tip moves on to the next tip that comes up. What happens is written to the error stream.
class ActPlayer : public QObject
{
public:
    // `remainingMs` says how much longer the user waits for a tip to come up at the most; `runQuiet`
    // whether nothing the run asked for can answer (or bring a tip) any more.
    ActPlayer(QWidget* host, QTextStream& err, std::function<int()> remainingMs,
              std::function<bool()> runQuiet);

    // A widget tip's window, once the host placed it.
    void setDelivered(QWidget* window) { m_delivered = window; }
    // What "close-host" does: the host window goes.
    void setCloseHost(std::function<void()> closeHost) { m_closeHost = std::move(closeHost); }
    // Shown the tip right before each act, and once more after the last.
    void setScreenshot(TipScreenshot* screenshot) { m_screenshot = screenshot; }

    // Plays `acts` in order; false when an act had no tip to play on because none ever came on screen
    // (the rest are dropped, as they are once the tips that came have ended).
    bool playAll(const QList<HostAct>& acts);
    // Waits for a tip on screen (with `fresh`, one no act has played on yet) and lets it settle; null
    // when none can come any more.
    QWidget* waitForTip(bool fresh);
    // Whether only the user can move the run on: nothing is open, or the tip on screen waits for the
    // user (no answer was opened since it settled, and what was posted has been delivered).
    bool idle() const;

protected:
    // A tip that hides has ended: said at once, before what its end brings.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Outcome
    {
        Played,
        NoTip,
    };

    Outcome playOne(const HostAct& act);
    void playWait();
    void playShot(QWidget* tip);
    QWidget* currentTip() const;
    bool settle(QWidget* tip);
    bool play(const HostAct& act, QWidget* tip);
    bool playOnParts(const HostAct& act, QWidget* tip);
    bool playOnWindow(const HostAct& act, QWidget* window);
    bool playOnPage(const HostAct& act);
    bool clickNamed(const HostAct& act, QWidget* tip, const QString& name);
    bool clickText(const HostAct& act, QWidget* tip);
    bool clickDialogButton(const HostAct& act, QWidget* dialog);
    bool clickOn(const HostAct& act, QWidget* target, const QString& name);
    void clickCentre(const HostAct& act, QWidget* tip);
    bool closeWindow(QWidget* window);
    bool closeHost();
    bool failPage(const HostAct& act, QWidget* tip);
    bool hover(const HostAct& act, QWidget* toast);
    void reportArrowPopup(const HostAct& act);
    void reportPopups();
    void refuse(const HostAct& act, const QString& why);

    QPointer<QWidget> m_host;
    QTextStream& m_err;
    std::function<int()> m_remainingMs;
    std::function<bool()> m_runQuiet;
    std::function<void()> m_closeHost;
    TipScreenshot* m_screenshot = nullptr;
    int m_openWhenSettled = 0; // the module's open answers once the last tip came on screen
    QPointer<QWidget> m_delivered;
    QList<QPointer<QWidget>> m_seen;        // tips that came on screen
    QHash<const QObject*, TipKind> m_kinds; // what each was when it came: a tip going with its window is
                                            // a plain widget by then
    QList<QPointer<QWidget>> m_played;      // tips an act played on
    QList<QPointer<QWidget>> m_ended;       // tips that ended
};
