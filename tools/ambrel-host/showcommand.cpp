// ambrel-host show CODE: one tip through the module's exported panel manager, inside a host window (a
// QMainWindow). Prints each answer as {"key": K, "result": R} and each page a web view was asked to load
// as "page <address>"; exits 0 only when exactly one answer came (after the first it waits until
// nothing the run asked for can answer any more, where a wrong second one would have come). Without
// --server the local configuration server runs in process on the bundled fixtures; --domain sets the
// host's other domains ("personalweb" is the local server's too).
//
// --act plays the user on whatever tip is on screen (see HostAct, ActPlayer), --screenshot saves the host
// window with the tip and any pop-up over it (see TipScreenshot). --close has the host close the tip
// through its proxy once it is on screen. --default-* give the request texts for the default panel that
// stands in for a tip that cannot be shown.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostoptions.h"
#include "hostwindow.h"
#include "norvaneserverchoice.h"
#include "tipkind.h"
#include "tipplay.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/ioperationtipproxy.h"
#include "ambrel/tipinfo.h"
#include "host/kappcommandinterface.h"
#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "testing/skintesting.h"
#include "testing/widgettesting.h"
#include "tuning/moduleknobs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

const char kDarkSkinName[] = "classic_dark";
constexpr int kDefaultType = oppanel::TipTypeWidget;
// A tip answers within its own request timeout; a retain questionnaire or a default panel waits for
// the user, who takes a while.
constexpr int kDefaultWaitMs = 30000;
// After the first answer the run goes quiet (nothing it asked for can answer any more) long before this.
constexpr int kDefaultLingerMs = 30000;
// How often the host looks whether a tip it closes itself is on screen.
constexpr int kShownPollMs = 20;
const QSize kWindowSize(800, 500);

// Options share one parser with the other commands, whose defaults may differ: only what was given is read.
const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption
    kTypeOption(QStringLiteral("type"),
                QStringLiteral("show: the request's tip type (-1 none, 0 toast, 1 dialog, "
                               "2 widget, 3 popup, 4 text link; default 2)."),
                QStringLiteral("N"));
const QCommandLineOption kKeyOption(QStringLiteral("key"),
                                    QStringLiteral("show: the tip's key instead of CODE (\"\" for none)."),
                                    QStringLiteral("K"));
const QCommandLineOption kWaitOption(QStringLiteral("wait"),
                                     QStringLiteral("show: how long to wait for the first answer in ms "
                                                    "(default 30000)."),
                                     QStringLiteral("MS"));
const QCommandLineOption kLingerOption(QStringLiteral("linger"),
                                       QStringLiteral("show: after the first answer the host waits until "
                                                      "nothing the run asked for can answer any more (a "
                                                      "wrong second answer would come by then), at most "
                                                      "MS ms (default 30000)."),
                                       QStringLiteral("MS"));
// Renamed: its meaning is --wait's now.
const char kGoneTimeoutOption[] = "timeout";
const QCommandLineOption
    kCloseOption(QStringLiteral("close"),
                 QStringLiteral("show: close the tip through its proxy MS ms after it is "
                                "on screen (a survey pop-up answers only when it ends)."),
                 QStringLiteral("MS"));
const QCommandLineOption
    kTipTimeoutOption(QStringLiteral("tip-timeout"),
                      QStringLiteral("show: how long the tip waits for its configuration in ms (default "
                                     "the module's 1000)."),
                      QStringLiteral("MS"));
const QCommandLineOption kScreenshotOption(
    QStringLiteral("screenshot"),
    QStringLiteral("show: save the host window with the tip and any pop-up or dialog over it as a PNG: "
                   "at --act shot, else as the tip was last seen (after the acts, or right before the act "
                   "that ended it); exit 1 when none could be saved."),
    QStringLiteral("FILE"));
const QCommandLineOption
    kDomainOption(QStringLiteral("domain"),
                  QStringLiteral("show: a domain of the host's domain manager (repeatable; "
                                 "an empty URL removes it)."),
                  QStringLiteral("KEY=URL"));
const QCommandLineOption kDefaultTitleOption(QStringLiteral("default-title"),
                                             QStringLiteral("show: the default panel's title (a tip that "
                                                            "cannot be shown falls back to a native dialog "
                                                            "when both title and explanation are given)."),
                                             QStringLiteral("TEXT"));
const QCommandLineOption kDefaultExplainOption(QStringLiteral("default-explain"),
                                               QStringLiteral("show: the default panel's explanation."),
                                               QStringLiteral("TEXT"));
const QCommandLineOption kDefaultStyleOption(QStringLiteral("default-style"),
                                             QStringLiteral("show: the default panel's window style number "
                                                            "(1 native, the default; 2 questionnaire, "
                                                            "3 picture right, 4 picture centre, 5 picture)."),
                                             QStringLiteral("N"));
const QCommandLineOption kDefaultButtonOption(QStringLiteral("default-button"),
                                              QStringLiteral("show: a button of the default panel, in order "
                                                             "(repeatable); STYLE is its button style (1 "
                                                             "text, 2 general, 3 black gold)."),
                                              QStringLiteral("TEXT[:STYLE]"));
const QCommandLineOption kDarkOption(QStringLiteral("dark"),
                                     QStringLiteral("show: the host runs the suite's dark skin."));

struct ShowOptions
{
    QString key;
    int type = kDefaultType;
    int closeMs = -1; // the host closes the tip itself
    int tipTimeoutMs = 0;
    QString server;
    QMap<QString, QString> domains;
    oppanel::TipDefaultPanel panel;
    bool dark = false;
    TipPlay::Options play;
};

// A default panel button from TEXT[:STYLE]; false for one without a text or with a style it cannot read.
bool defaultButton(const QString& value, OperationButtonConfig* button)
{
    button->text = value;
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        if (!wholeNumber(value.mid(colon + 1), 0, &button->buttonStyle))
            return false;
        button->text = value.left(colon);
    }
    return !button->text.isEmpty();
}

// The default panel of the request from --default-*; false for a style or button it cannot read.
bool readDefaultPanel(const QCommandLineParser& parser, oppanel::TipDefaultPanel* panel)
{
    panel->title = parser.value(kDefaultTitleOption);
    panel->explain = parser.value(kDefaultExplainOption);
    if (!optionalNumber(parser, kDefaultStyleOption, 0, &panel->winStyle))
        return false;
    for (const QString& value : parser.values(kDefaultButtonOption)) {
        OperationButtonConfig button;
        if (!defaultButton(value, &button))
            return false;
        panel->buttons.append(button);
    }
    return true;
}

bool readNumbers(const QCommandLineParser& parser, ShowOptions* options, QString* error)
{
    options->play.firstAnswerMs = kDefaultWaitMs;
    options->play.lingerMs = kDefaultLingerMs;
    if (optionalNumber(parser, kTypeOption, -1, &options->type) &&
        optionalNumber(parser, kWaitOption, 0, &options->play.firstAnswerMs) &&
        optionalNumber(parser, kLingerOption, 0, &options->play.lingerMs) &&
        optionalNumber(parser, kCloseOption, 0, &options->closeMs) &&
        optionalNumber(parser, kTipTimeoutOption, 1, &options->tipTimeoutMs))
        return true;
    *error = QStringLiteral("--type, --wait, --linger, --close and --tip-timeout take whole numbers");
    return false;
}

bool readOptions(const HostContext& context, ShowOptions* options, QString* error)
{
    const QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        *error = QStringLiteral("usage: ambrel-host show CODE [options] (see --help)");
        return false;
    }
    if (parser.isSet(QLatin1String(kGoneTimeoutOption))) {
        *error =
            QStringLiteral("show: --timeout is --wait now (and the wait after the first answer --linger)");
        return false;
    }
    if (!readNumbers(parser, options, error) || !TipPlay::readActs(parser, &options->play, error))
        return false;
    if (!readDefaultPanel(parser, &options->panel)) {
        *error = QStringLiteral("--default-style takes a whole number, --default-button TEXT[:STYLE]");
        return false;
    }
    QString bad;
    if (!parseEntries(parser.values(kDomainOption), &options->domains, &bad)) {
        *error = QStringLiteral("--domain takes KEY=URL");
        return false;
    }
    options->key = parser.isSet(kKeyOption) ? parser.value(kKeyOption) : context.arguments.first();
    options->server = parser.value(kServerOption);
    options->dark = parser.isSet(kDarkOption);
    options->play.screenshot = parser.value(kScreenshotOption);
    options->play.lingerOption = QStringLiteral("--linger");
    return true;
}

// One show: the host set up as the options say, the tip requested, the user played.
class ShowRun
{
public:
    ShowRun(HostContext& context, const ShowOptions& options)
        : m_context(context)
        , m_options(options)
    {}

    int run();

private:
    bool setUpHost();
    bool setDomains();
    void showHostCommands();
    oppanel::TipInfo tipInfo();
    bool request(oppanel::IAppOperationPanelMgr* panels);
    bool requestThroughProxy(oppanel::IAppOperationPanelMgr* panels, const oppanel::TipInfo& info);
    void requestWidget(oppanel::IAppOperationPanelMgr* panels, oppanel::TipInfo& info);
    void answered(const QString& key, int result);
    void printPages();

    HostContext& m_context;
    const ShowOptions& m_options;
    std::unique_ptr<TipPlay> m_play;
    QObject m_receiver;
    QTimer m_closeWhenShown;
    int m_pagesPrinted = 0;
};

int ShowRun::run()
{
    if (!setUpHost())
        return 2;
    oppanel::IAppOperationPanelMgr* panels =
        m_context.module.getAppOperationPanelMgr ? m_context.module.getAppOperationPanelMgr() : nullptr;
    if (!panels) {
        m_context.err() << "the module gave no panel manager" << Qt::endl;
        return 2;
    }
    m_play = std::make_unique<TipPlay>(m_context.err(), kWindowSize, m_options.play);
    if (!request(panels))
        return 2;
    const int code = m_play->run(QStringLiteral("answers"));
    printPages();
    return code;
}

bool ShowRun::setUpHost()
{
    if (m_options.tipTimeoutMs > 0)
        platform::tuning::tipRequestTimeoutMs().set(m_options.tipTimeoutMs);
    if (!m_context.startServer(m_options.server) || !setDomains())
        return false;
    if (m_options.dark) {
        // What the suite does on a switch to its dark skin: the look changes, then everyone is told.
        platform::testing::setDarkSkin(true);
        if (KCoreApplication* app = KCoreApplication::instance())
            Q_EMIT app->notifyAppSkinChange(QLatin1String(kDarkSkinName));
    }
    m_context.initModule();
    showHostCommands();
    return true;
}

bool ShowRun::setDomains()
{
    KDomainMgr* domains =
        KCoreApplication::instance() ? KCoreApplication::instance()->getDomainMgr() : nullptr;
    if (!domains && !m_options.domains.isEmpty()) {
        m_context.err() << "the host has no domain manager for --domain" << Qt::endl;
        return false;
    }
    for (auto domain = m_options.domains.cbegin(); domain != m_options.domains.cend(); ++domain)
        domains->setDomainUrl(domain.key(), domain.value());
    return true;
}

// The host's functions a widget's function code may run: each run is shown.
void ShowRun::showHostCommands()
{
    KCoreApplication* app = KCoreApplication::instance();
    KAppCommandInterface* commands = app ? app->getCommandInterface() : nullptr;
    if (!commands)
        return;
    QTextStream& err = m_context.err();
    QObject::connect(commands, &KAppCommandInterface::commandExecuted, &m_receiver,
                     [&err](const QString& code) { err << "host command: " << code << Qt::endl; });
}

oppanel::TipInfo ShowRun::tipInfo()
{
    oppanel::TipInfo info;
    info.key = m_options.key;
    info.type = m_options.type;
    info.src = QStringLiteral("ambrel-host");
    info.appid = QStringLiteral("ambrel_host");
    info.funcName = QStringLiteral("show");
    info.defaultPanel = m_options.panel;
    HostWindow* window = m_play->window();
    info.parent =
        m_options.type == oppanel::TipTypeTextLink ? window->linkStrip() : static_cast<QWidget*>(window);
    info.receiver = &m_receiver;
    info.callback = [this](const QString& key, int result) { answered(key, result); };
    return info;
}

bool ShowRun::request(oppanel::IAppOperationPanelMgr* panels)
{
    oppanel::TipInfo info = tipInfo();
    if (m_options.closeMs >= 0)
        return requestThroughProxy(panels, info);
    if (m_options.type == oppanel::TipTypeWidget)
        requestWidget(panels, info);
    else
        panels->showTip(info);
    return true;
}

// The tip's own handle: shown now, closed by the host once it is on screen.
bool ShowRun::requestThroughProxy(oppanel::IAppOperationPanelMgr* panels, const oppanel::TipInfo& info)
{
    oppanel::IOperationTipProxy* proxy = nullptr;
    panels->createTipProxy(m_play->window(), &proxy);
    if (!proxy) {
        m_context.err() << "the panel manager gave no tip proxy" << Qt::endl;
        return false;
    }
    proxy->setTipInfo(info);
    proxy->show();
    QPointer<oppanel::IOperationTipProxy> shown = proxy;
    QObject::connect(&m_closeWhenShown, &QTimer::timeout, proxy, [this, shown] {
        if (m_play->answers() > 0) {
            m_closeWhenShown.stop();
            return;
        }
        // A pop-up's tip is on screen once its page is.
        if (!shown || !(shown->isVisible() || tipkind::pageOnScreen()))
            return;
        m_closeWhenShown.stop();
        m_context.err() << "tip on screen: closed by the host in " << m_options.closeMs << " ms" << Qt::endl;
        QTimer::singleShot(m_options.closeMs, shown, [shown] { shown->close(QStringLiteral("host")); });
    });
    m_closeWhenShown.start(kShownPollMs);
    return true;
}

// A widget tip hands its window to the requester, who places it.
void ShowRun::requestWidget(oppanel::IAppOperationPanelMgr* panels, oppanel::TipInfo& info)
{
    panels->getOperationWidget(&m_receiver, info, [this](QWidget* widget) {
        if (!widget) {
            m_context.err() << "no widget was delivered" << Qt::endl;
            return;
        }
        m_play->deliver(widget);
        m_context.err() << "widget delivered: " << widget->metaObject()->className() << Qt::endl;
    });
}

void ShowRun::answered(const QString& key, int result)
{
    const QJsonObject object{{QStringLiteral("key"), key}, {QStringLiteral("result"), result}};
    const QString line = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    printPages();
    m_context.out() << line << Qt::endl;
    // Beside the acts, so a reader sees when it came.
    m_context.err() << "answer " << line << Qt::endl;
    m_play->answered();
}

// What the host's web views were asked to load, each once.
void ShowRun::printPages()
{
    const QList<QString> pages = platform::testing::webViewLoads();
    for (; m_pagesPrinted < pages.size(); ++m_pagesPrinted)
        m_context.out() << "page " << pages.at(m_pagesPrinted) << Qt::endl;
}

int play(HostContext& context, ShowOptions& options)
{
    return ShowRun(context, options).run();
}

const HostCommand showCommand("show", "show CODE's tip through the exported panel manager in a host window",
                              {kServerOption, kTypeOption, kKeyOption, kWaitOption, kLingerOption,
                               kCloseOption, kTipTimeoutOption, kScreenshotOption, TipPlay::actOption(),
                               kDomainOption, kDefaultTitleOption, kDefaultExplainOption, kDefaultStyleOption,
                               kDefaultButtonOption, kDarkOption},
                              [](HostContext& context) { return context.readThenPlay(&readOptions, &play); });

} // namespace
