/*
 * Carries one request to its end and turns the outcome into an exit code. The constructor makes
 * the host window, counts the answers already open and starts the clock; widgets and answers then
 * come in through deliver() and answered(), and run() plays the acts, waits and saves. The player
 * reads remainingMs() and quiet() through callbacks, so the acts and the final wait draw on the
 * same time.
 */
#include "tipplay.h"

#include "hostevents.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

bool hasShotAct(const QList<HostAct>& acts)
{
    for (const HostAct& act : acts) {
        if (act.kind == HostAct::Shot)
            return true;
    }
    return false;
}

} // namespace

const QCommandLineOption& TipPlay::actOption()
{
    static const QCommandLineOption option(QStringLiteral("act"), HostAct::helpText(), QStringLiteral("ACT"));
    return option;
}

bool TipPlay::readActs(const QCommandLineParser& parser, Options* options, QString* error)
{
    return HostAct::parseAll(parser.values(actOption()), &options->acts, error);
}

TipPlay::TipPlay(QTextStream& err, const QSize& windowSize, const Options& options)
    : m_err(err)
    , m_options(options)
    , m_window(std::make_unique<HostWindow>(windowSize))
    , m_openBefore(hostevents::openAnswers())
    , m_screenshot(options.screenshot, options.target, hasShotAct(options.acts), err)
    , m_player(
          m_window.get(), err, [this] { return remainingMs(); }, [this] { return quiet(); })
{
    m_player.setScreenshot(&m_screenshot);
    // The host window goes, and the tips and widgets in it with it.
    m_player.setCloseHost([this] { m_window.reset(); });
    m_sinceStart.start();
}

void TipPlay::deliver(QWidget* widget)
{
    if (m_window)
        m_window->place(widget);
    m_player.setDelivered(widget);
}

void TipPlay::answered()
{
    // Only the first answer starts the linger clock; a second one is counted, which fails run(),
    // but buys no more time.
    if (m_answers++ == 0)
        m_sinceFirstAnswer.start();
    hostevents::recheck();
}

int TipPlay::remainingMs() const
{
    if (m_answers == 0)
        return int(m_options.firstAnswerMs - m_sinceStart.elapsed());
    // With lingerMs 2000 and the first answer 500 ms ago, 1500 is left; the result goes below zero
    // once the time is overrun.
    return int(m_options.lingerMs - m_sinceFirstAnswer.elapsed());
}

bool TipPlay::quiet() const
{
    return hostevents::quiet(m_openBefore);
}

int TipPlay::run(const QString& noun)
{
    const bool played = m_player.playAll(m_options.acts);
    waitForEnd();
    // A failure does not return early, so one run can report a wrong count, an unplayed act and a
    // failed screenshot together.
    int code = 0;
    if (m_answers != 1) {
        m_err << m_answers << " " << noun << " (exactly one expected)" << Qt::endl;
        code = 1;
    }
    if (!played) {
        m_err << "not every act could play: no tip came on screen" << Qt::endl;
        code = 1;
    }
    if (const QString failure = m_screenshot.save(); !failure.isEmpty()) {
        m_err << "--screenshot: " << failure << Qt::endl;
        code = 1;
    }
    return code;
}

// The answer; or, with acts played, a tip that waits for the user or nothing open at all. After the
// first answer, the quiet.
void TipPlay::waitForEnd()
{
    const bool acted = !m_options.acts.isEmpty();
    // idle() counts only when acts were given; without them an open tip goes on waiting for its
    // answer.
    hostevents::waitFor([&] { return m_answers > 0 || quiet() || (acted && m_player.idle()); },
                        remainingMs());
    if (m_answers == 0)
        return;
    // With an answer in, remainingMs() now measures the linger, not the first wait.
    if (!hostevents::waitFor([this] { return quiet(); }, remainingMs()))
        m_err << "still " << hostevents::openAnswers() - m_openBefore << " answers open after "
              << m_options.lingerOption << Qt::endl;
}
