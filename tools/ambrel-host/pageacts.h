#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// What happens to a tip's web page on screen (--act, repeatable), played in the
// order given while the host waits for the tip's answer. An act waits until its
// page is there; an act that ends the tip waits for the tip's answer before the
// next one plays.
class PageActs : public QObject
{
    Q_OBJECT

public:
    struct Act
    {
        QString name;
        bool endsTip = false;
        // Whether its target is there.
        std::function<bool()> ready;
        std::function<void()> play;
    };

    explicit PageActs(QObject* parent = nullptr);

    // The acts named in `names`; false, with `error` set, for one that does not play on a page.
    bool parse(const QStringList& names, QString* error);
    bool isEmpty() const { return m_acts.isEmpty(); }
    bool done() const { return m_next >= m_acts.size() && !m_waitingForAnswer; }
    // The names known, for the help text and errors.
    static QStringList knownNames();
    // Whether a tip's web page has loaded and is on screen.
    static bool pageOnScreen();

    void start();
    // The tip answered: an act waiting for that is done.
    void tipAnswered();

Q_SIGNALS:
    // Right before the first act plays, its target on screen.
    void aboutToPlay();
    // An act is about to play (after aboutToPlay for the first).
    void actPlayed(const QString& name);

private:
    void tryNext();

    QList<Act> m_acts;
    int m_next = 0;
    bool m_waitingForAnswer = false;
    bool m_started = false;
    QTimer m_poll;
};
