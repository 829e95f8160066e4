#pragma once

#include "actplayer.h"
#include "hostact.h"
#include "hostwindow.h"
#include "tipscreenshot.h"

#include <QCommandLineOption>
#include <QElapsedTimer>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

class QCommandLineParser;
class QTextStream;
class QWidget;

// One request that brings up a tip or dialog, played as the user would, the same in every command that
// makes one: the acts on the tips that come up, the screenshot, then the wait for the first answer and,
// after it, until nothing the run asked for can answer any more (the module's open answers back to their
// count before the request, and what was posted delivered), where a wrong second answer would have come.
// The tips show in a host window of the play's own; made right before the request.
class TipPlay
{
public:
    struct Options
    {
        QList<HostAct> acts;
        QString screenshot; // the file; empty for none
        TipScreenshot::Target target = TipScreenshot::HostView;
        int firstAnswerMs = 0; // how long the host waits for the first answer
        int lingerMs = 0;      // and after it, at the most, for the run to go quiet
        QString lingerOption;  // the option that sets lingerMs, for the message when that ran out
    };

    // The commands' --act, the same words in all of them.
    static const QCommandLineOption& actOption();
    // The acts of --act into `options`; false, with `error` set, for one it cannot read.
    static bool readActs(const QCommandLineParser& parser, Options* options, QString* error);

    TipPlay(QTextStream& err, const QSize& windowSize, const Options& options);

    // The host window; null once the act "close-host" closed it.
    HostWindow* window() const { return m_window.get(); }
    // A widget the module delivered: placed in the host window and played on.
    void deliver(QWidget* widget);
    // The module answered; the first answer starts the linger.
    void answered();
    int answers() const { return m_answers; }
    // How much longer the host waits at the most: for the first answer, then for the run to go quiet.
    int remainingMs() const;
    bool quiet() const;

    // Plays the acts and waits for the end: exit 0 for exactly one answer (`noun` names them in the
    // message otherwise), every act that had to play played and the screenshot saved.
    int run(const QString& noun);

private:
    void waitForEnd();

    QTextStream& m_err;
    Options m_options;
    std::unique_ptr<HostWindow> m_window;
    int m_openBefore = 0; // the module's open answers before the request
    int m_answers = 0;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceFirstAnswer;
    TipScreenshot m_screenshot;
    ActPlayer m_player;
};
