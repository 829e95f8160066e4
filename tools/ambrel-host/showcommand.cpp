// ambrel-host show CODE: one tip through the module's exported panel manager, inside a host window (a
// QMainWindow). Prints each answer as {"key": K, "result": R} and each page a web view was asked to load
// as "page <address>"; exits 0 only when exactly one answer came (after the first it waits until
// nothing the run asked for can answer any more, where a wrong second one would have come). Without
// --server the local configuration server runs in process on the bundled fixtures; --domain sets the
// host's other domains ("personalweb" is the local server's too).
//
// --act plays the user on whatever tip is on screen, in the order given (see TipActs): a toast or text
// link in the host window, a native dialog or questionnaire over it, a widget tip's window placed in
// it; an act that ends its tip moves on to the next tip that comes up. --screenshot saves what the
// user sees: the host window with the tip and any pop-up over it, after the acts or at the act "shot".
// A tip that shows a web page (the survey pop-up) answers only when it ends: its acts play while the
// host waits for the answer (close: the page closes its view; load-error: the page fails to load),
// and its screenshot is taken right before the first of them. --default-* give the request texts for
// the default panel that stands in for a tip that cannot be shown.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostevents.h"
#include "hostoptions.h"
#include "norvaneserverchoice.h"
#include "pageacts.h"
#include "tipacts.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/ioperationtipproxy.h"
#include "ambrel/tipinfo.h"
#include "host/kappcommandinterface.h"
#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "host/kpluginmanager.h"
#include "testing/skintesting.h"
#include "testing/widgettesting.h"
#include "tuning/moduleknobs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using hostevents::waitFor;

const char kModuleName[] = "ambrel";
const char kDarkSkinName[] = "classic_dark";
constexpr int kDefaultType = oppanel::TipTypeWidget;
// A tip answers within its own request timeout; a retain questionnaire or a default panel waits for
// the user, who takes a while.
constexpr int kDefaultWaitMs = 30000;
// After the first answer the run goes quiet (nothing it asked for can answer any more) long before this.
constexpr int kDefaultLingerMs = 30000;
// How often the host looks whether a tip it closes itself is on screen.
constexpr int kShownPollMs = 20;
constexpr int kLinkStripHeight = 32;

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
    QStringLiteral("show: save the host window with the tip and any pop-up or dialog over it as a PNG "
                   "once the tip is on screen, after the acts (or at --act shot)."),
    QStringLiteral("FILE"));
const QCommandLineOption kActOption(QStringLiteral("act"), TipActs::helpText(), QStringLiteral("ACT"));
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

// The default panel of the request from --default-*; false for a style or button it cannot read.
bool defaultPanel(const QCommandLineParser& parser, oppanel::TipDefaultPanel* panel)
{
    panel->title = parser.value(kDefaultTitleOption);
    panel->explain = parser.value(kDefaultExplainOption);
    if (parser.isSet(kDefaultStyleOption) &&
        !wholeNumber(parser.value(kDefaultStyleOption), 0, &panel->winStyle))
        return false;
    for (const QString& value : parser.values(kDefaultButtonOption)) {
        OperationButtonConfig button;
        button.text = value;
        const int colon = value.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            if (!wholeNumber(value.mid(colon + 1), 0, &button.buttonStyle))
                return false;
            button.text = value.left(colon);
        }
        if (button.text.isEmpty())
            return false;
        panel->buttons.append(button);
    }
    return true;
}

// The host window as the user sees it: with its children and the pop-ups and dialogs over it.
QImage screenshot(QWidget* host)
{
    QImage image = host->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    for (QWidget* popup : TipActs::openPopups(host))
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - origin, popup->grab());
    return image;
}

int runShow(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        context.err() << "usage: ambrel-host show CODE [options] (see --help)" << Qt::endl;
        return 2;
    }
    if (parser.isSet(QLatin1String(kGoneTimeoutOption))) {
        context.err() << "show: --timeout is --wait now (and the wait after the first answer --linger)"
                      << Qt::endl;
        return 2;
    }
    int type = kDefaultType;
    int waitMs = kDefaultWaitMs;
    int lingerMs = kDefaultLingerMs;
    int closeMs = -1;
    int tipTimeoutMs = 0;
    if ((parser.isSet(kTypeOption) && !wholeNumber(parser.value(kTypeOption), -1, &type)) ||
        (parser.isSet(kWaitOption) && !wholeNumber(parser.value(kWaitOption), 0, &waitMs)) ||
        (parser.isSet(kLingerOption) && !wholeNumber(parser.value(kLingerOption), 0, &lingerMs)) ||
        (parser.isSet(kCloseOption) && !wholeNumber(parser.value(kCloseOption), 0, &closeMs)) ||
        (parser.isSet(kTipTimeoutOption) &&
         !wholeNumber(parser.value(kTipTimeoutOption), 1, &tipTimeoutMs))) {
        context.err() << "--type, --wait, --linger, --close and --tip-timeout take whole numbers" << Qt::endl;
        return 2;
    }
    if (parser.isSet(kTipTimeoutOption))
        platform::tuning::tipRequestTimeoutMs().set(tipTimeoutMs);
    oppanel::TipDefaultPanel panel;
    if (!defaultPanel(parser, &panel)) {
        context.err() << "--default-style takes a whole number, --default-button TEXT[:STYLE]" << Qt::endl;
        return 2;
    }
    const QStringList actValues = parser.values(kActOption);
    QList<TipActs::Act> acts;
    // Acts on a pop-up tip's web page; the other tips' acts play on their widgets.
    PageActs pageActs;
    const bool playsPage = type == oppanel::TipTypePopup && closeMs < 0;
    QString actError;
    if (playsPage ? !pageActs.parse(actValues, &actError) : !TipActs::parse(actValues, &acts, &actError)) {
        context.err() << actError << Qt::endl;
        return 2;
    }
    QMap<QString, QString> domainValues;
    QString badDomain;
    if (!parseEntries(parser.values(kDomainOption), &domainValues, &badDomain)) {
        context.err() << "--domain takes KEY=URL" << Qt::endl;
        return 2;
    }

    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    KDomainMgr* domains =
        KCoreApplication::instance() ? KCoreApplication::instance()->getDomainMgr() : nullptr;
    if (domains) {
        for (auto domain = domainValues.cbegin(); domain != domainValues.cend(); ++domain)
            domains->setDomainUrl(domain.key(), domain.value());
    } else if (!domainValues.isEmpty()) {
        context.err() << "the host has no domain manager for --domain" << Qt::endl;
        return 2;
    }
    if (parser.isSet(kDarkOption)) {
        // What the suite does on a switch to its dark skin: the look changes, then everyone is told.
        platform::testing::setDarkSkin(true);
        if (KCoreApplication* app = KCoreApplication::instance())
            Q_EMIT app->notifyAppSkinChange(QLatin1String(kDarkSkinName));
    }

    // The module's panels reach their own library and handler through the host's plug-in manager.
    if (KPluginManager* plugins = KPluginManager::getInstance())
        plugins->registerPlugin(QLatin1String(kModuleName),
                                QFileInfo(context.module.fileName()).absolutePath());
    context.initModule();
    // The host's functions a widget's function code may run: each run is shown.
    if (KCoreApplication* app = KCoreApplication::instance()) {
        if (KAppCommandInterface* commands = app->getCommandInterface())
            QObject::connect(
                commands, &KAppCommandInterface::commandExecuted, commands,
                [&context](const QString& code) { context.err() << "host command: " << code << Qt::endl; });
    }
    oppanel::IAppOperationPanelMgr* panels =
        context.module.getAppOperationPanelMgr ? context.module.getAppOperationPanelMgr() : nullptr;
    if (!panels) {
        context.err() << "the module gave no panel manager" << Qt::endl;
        return 2;
    }

    // The host's main window: pop-ups follow it when it moves.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ambrel-host"));
    window.resize(800, 500);
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("host window"), central), 0, Qt::AlignTop);
    layout->addStretch(1);
    // A text link sits where its parent puts it, at the parent's corner: the host keeps a strip for it
    // at the bottom, as a status bar would.
    auto* linkStrip = new QWidget(central);
    linkStrip->setObjectName(QStringLiteral("ambrelHostLinkStrip"));
    linkStrip->setFixedHeight(kLinkStripHeight);
    layout->addWidget(linkStrip);
    window.show();

    // What the host's web views were asked to load, each once.
    int pagesPrinted = 0;
    const auto printPages = [&] {
        const QList<QString> pages = platform::testing::webViewLoads();
        for (; pagesPrinted < pages.size(); ++pagesPrinted)
            context.out() << "page " << pages.at(pagesPrinted) << Qt::endl;
    };
    bool screenshotTaken = false;
    const auto takeScreenshot = [&] {
        if (screenshotTaken || !parser.isSet(kScreenshotOption))
            return;
        screenshotTaken = true;
        const QString file = parser.value(kScreenshotOption);
        if (!screenshot(&window).save(file, "PNG"))
            context.err() << "cannot write " << file << Qt::endl;
    };
    QObject::connect(&pageActs, &PageActs::aboutToPlay, &window, [&] {
        printPages();
        takeScreenshot();
    });
    QObject::connect(&pageActs, &PageActs::actPlayed, &window, [&](const QString& name) {
        context.err() << "act " << name << ": on the tip's page" << Qt::endl;
    });

    QObject receiver;
    int answers = 0;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceFirstAnswer;
    // What was open in the module before the run's request: back there, nothing it asked for can answer.
    const int openBefore = hostevents::openAnswers();
    const auto runQuiet = [openBefore] { return hostevents::quiet(openBefore); };
    // How much longer the host waits at the most: for the first answer, then for the run to go quiet.
    const auto remainingMs = [&]() -> int {
        return answers == 0 ? int(waitMs - sinceStart.elapsed()) : int(lingerMs - sinceFirstAnswer.elapsed());
    };
    TipActs tipActs(&window, context.err(), remainingMs, runQuiet);
    tipActs.setShot(takeScreenshot);

    oppanel::TipInfo info;
    info.key = parser.isSet(kKeyOption) ? parser.value(kKeyOption) : context.arguments.first();
    info.type = type;
    info.src = QStringLiteral("ambrel-host");
    info.appid = QStringLiteral("ambrel_host");
    info.funcName = QStringLiteral("show");
    info.defaultPanel = panel;
    info.parent = type == oppanel::TipTypeTextLink ? linkStrip : static_cast<QWidget*>(&window);
    info.receiver = &receiver;
    info.callback = [&](const QString& key, int result) {
        const QJsonObject object{{QStringLiteral("key"), key}, {QStringLiteral("result"), result}};
        const QString line = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        printPages();
        context.out() << line << Qt::endl;
        // Beside the acts, so a reader sees when it came.
        context.err() << "answer " << line << Qt::endl;
        if (answers++ == 0)
            sinceFirstAnswer.start();
        pageActs.tipAnswered();
    };

    sinceStart.start();
    QTimer closeWhenShown;
    if (closeMs >= 0) {
        // The tip's own handle: shown now, closed by the host once it is on screen.
        oppanel::IOperationTipProxy* proxy = nullptr;
        panels->createTipProxy(&window, &proxy);
        if (!proxy) {
            context.err() << "the panel manager gave no tip proxy" << Qt::endl;
            return 2;
        }
        proxy->setTipInfo(info);
        proxy->show();
        QPointer<oppanel::IOperationTipProxy> shown = proxy;
        QObject::connect(&closeWhenShown, &QTimer::timeout, proxy, [&, shown] {
            if (answers > 0) {
                closeWhenShown.stop();
                return;
            }
            // A pop-up's tip is on screen once its page is.
            if (!shown || !(shown->isVisible() || PageActs::pageOnScreen()))
                return;
            closeWhenShown.stop();
            context.err() << "tip on screen: closed by the host in " << closeMs << " ms" << Qt::endl;
            QTimer::singleShot(closeMs, shown, [shown] { shown->close(QStringLiteral("host")); });
        });
        closeWhenShown.start(kShownPollMs);
    } else if (type == oppanel::TipTypeWidget) {
        // A widget tip hands its window to the requester, who places it.
        panels->getOperationWidget(&receiver, info, [&](QWidget* widget) {
            if (!widget) {
                context.err() << "no widget was delivered" << Qt::endl;
                return;
            }
            layout->insertWidget(1, widget, 0, Qt::AlignLeft);
            widget->show();
            tipActs.setDelivered(widget);
            context.err() << "widget delivered: " << widget->metaObject()->className() << Qt::endl;
        });
    } else {
        panels->showTip(info);
    }

    if (playsPage) {
        pageActs.start();
        // Its answer comes when the tip ends; once the run is quiet after it, a page act still waiting
        // can never play.
        waitFor([&] { return answers > 0 && runQuiet(); }, remainingMs());
        printPages();
        takeScreenshot();
        if (!pageActs.done()) {
            context.err() << "not every act could play on the tip's page (or end the tip)" << Qt::endl;
            return 1;
        }
    } else {
        if (!acts.isEmpty())
            tipActs.playAll(acts);
        else if (parser.isSet(kScreenshotOption))
            tipActs.waitForTip(false);
        takeScreenshot();
        // The answer; or, with the acts played, a tip that waits for the user or nothing open at all.
        waitFor([&] { return answers > 0 || runQuiet() || (!acts.isEmpty() && tipActs.idle()); },
                remainingMs());
        if (answers > 0)
            waitFor(runQuiet, remainingMs());
        printPages();
    }
    if (answers > 0 && !runQuiet())
        context.err() << "still " << hostevents::openAnswers() - openBefore << " answers open after --linger"
                      << Qt::endl;
    if (answers != 1) {
        context.err() << answers << " answers (exactly one expected)" << Qt::endl;
        return 1;
    }
    return 0;
}

const HostCommand showCommand("show", "show CODE's tip through the exported panel manager in a host window",
                              {kServerOption, kTypeOption, kKeyOption, kWaitOption, kLingerOption,
                               kCloseOption, kTipTimeoutOption, kScreenshotOption, kActOption, kDomainOption,
                               kDefaultTitleOption, kDefaultExplainOption, kDefaultStyleOption,
                               kDefaultButtonOption, kDarkOption},
                              &runShow);

} // namespace
