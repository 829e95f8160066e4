#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

#include <functional>

// The user on whatever tip the sample host has on screen (--act, repeatable), one act after the
// other: a toast or text link in the host window, a native dialog or reasons questionnaire over it,
// or a widget tip's window placed in it. Each act waits for a tip to play on; an act that ends its
// tip moves on to the next tip that comes up. What happens is written to the error stream.
class TipActs : public QObject
{
public:
    struct Act
    {
        QString text;  // as given
        QString name;  // "close", "button", "label", "hover", "wait", "click", "shot"
        int index = 0; // N of button:N and label:N
    };

    enum Kind
    {
        NoTip,
        Toast,
        TextLink,
        Dialog,
        Questionnaire,
        Window,
    };

    // The acts of `values`; false, with `error` set, for one it does not know.
    static bool parse(const QStringList& values, QList<Act>* acts, QString* error);
    // What each act does on each kind of tip.
    static QString helpText();

    // `remainingMs` says how much longer the user waits for a tip to come up at the most; `runQuiet`
    // whether nothing the run asked for can answer (or bring a tip) any more.
    TipActs(QWidget* host, QTextStream& err, std::function<int()> remainingMs,
            std::function<bool()> runQuiet);

    // A widget tip's window, once the host placed it.
    void setDelivered(QWidget* window) { m_delivered = window; }
    // The act "shot" calls this.
    void setShot(std::function<void()> shot) { m_shot = std::move(shot); }

    // Plays `acts` in order; false when one found no tip to play on (the rest are dropped).
    bool playAll(const QList<Act>& acts);
    // Waits for a tip on screen (with `fresh`, one no act has played on yet) and lets it settle; null
    // when none can come any more.
    QWidget* waitForTip(bool fresh);
    // Whether only the user can move the run on: nothing is open, or the tip on screen waits for the
    // user (no answer was opened since it settled, and what was posted has been delivered).
    bool idle() const;

    // Top-level windows over the host window (pop-ups, dialogs, windows of the host's own), visible now.
    static QList<QWidget*> openPopups(const QWidget* host);
    static QString describe(const QWidget* widget);

protected:
    // A tip that hides has ended: said at once, before what its end brings.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* currentTip() const;
    static Kind kindOf(const QWidget* tip);
    static QString kindName(Kind kind);
    bool play(const Act& act, QWidget* tip);
    bool playOnWindow(const Act& act, QWidget* window);
    bool clickNamed(const Act& act, QWidget* tip, const QString& name);
    bool hover(const Act& act, QWidget* toast);
    void clickCentre(const Act& act, QWidget* tip);

    QWidget* m_host;
    QTextStream& m_err;
    std::function<int()> m_remainingMs;
    std::function<bool()> m_runQuiet;
    int m_openWhenSettled = 0; // the module's open answers once the last tip came on screen
    std::function<void()> m_shot;
    QPointer<QWidget> m_delivered;
    QList<QPointer<QWidget>> m_seen;   // tips that came on screen
    QList<QPointer<QWidget>> m_played; // tips an act played on
    QList<QPointer<QWidget>> m_ended;  // tips an act ended
};
