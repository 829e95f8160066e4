// ambrel-host show CODE: one tip through the module's exported panel manager, inside a host window (a
// QMainWindow). Prints each answer as {"key": K, "result": R} and each page a web view was asked to load
// as "page <address>"; exits 0 only when exactly one answer came (it waits a short while after the first
// for a wrong second one). Without --server the local configuration server runs in process on the
// bundled fixtures; --domain sets the host's other domains ("personalweb" is the local server's too).
//
// A widget tip's window is placed in the host window when it arrives. --act plays the user on it, in
// the order given (button: a mouse click on its button; click: a mouse click at the window's centre;
// close: Escape on an open pop-up, else the window closes), and --screenshot saves what the user sees
// once the tip is on screen: the host window with the tip and any pop-up over it. A tip that shows a
// web page (the survey pop-up) answers only when it ends: its acts play while the host waits for the
// answer (close: the page closes its view; load-error: the page fails to load), and its screenshot is
// taken right before the first of them.

#include "hostcommand.h"
#include "hostcontext.h"
#include "norvaneserverchoice.h"
#include "pageacts.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/ioperationtipproxy.h"
#include "ambrel/tipinfo.h"
#include "host/kappcommandinterface.h"
#include "host/kappiconloader.h"
#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "host/kpluginmanager.h"
#include "testing/widgettesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const char kModuleName[] = "ambrel";
constexpr int kDefaultType = oppanel::TipTypeWidget;
// A tip answers within its own 1000 ms request timeout; the rest is start-up slack.
constexpr int kDefaultTimeoutMs = 5000;
constexpr int kDefaultWaitMs = 500;
// After an act, what it started (a pop-up, its animation, a launcher) gets this long to show.
constexpr int kActSettleMs = 300;
// Icons come from the network; the picture is taken without them after this long.
constexpr int kIconWaitMs = 3000;
const char kActButton[] = "button";
const char kActClick[] = "click";
const char kActClose[] = "close";
const char kActLoadError[] = "load-error";

const QCommandLineOption
    kServerOption(QStringLiteral("server"),
                  QStringLiteral("show: base URL of the Norvane service (default: a local "
                                 "server on the bundled fixtures)."),
                  QStringLiteral("URL"));
const QCommandLineOption
    kTypeOption(QStringLiteral("type"),
                QStringLiteral("show: the request's tip type (-1 none, 0 toast, 1 dialog, "
                               "2 widget, 3 popup, 4 text link; default 2)."),
                QStringLiteral("N"), QString::number(kDefaultType));
const QCommandLineOption kKeyOption(QStringLiteral("key"),
                                    QStringLiteral("show: the tip's key instead of CODE (\"\" for none)."),
                                    QStringLiteral("K"));
const QCommandLineOption kTimeoutOption(QStringLiteral("timeout"),
                                        QStringLiteral("show: how long to wait for the first answer in ms."),
                                        QStringLiteral("MS"), QString::number(kDefaultTimeoutMs));
const QCommandLineOption kWaitOption(QStringLiteral("wait"),
                                     QStringLiteral("show: how long to wait after the first answer in ms."),
                                     QStringLiteral("MS"), QString::number(kDefaultWaitMs));

const QCommandLineOption kCloseOption(QStringLiteral("close"),
                                      QStringLiteral("show: close the tip through its proxy after MS ms (a "
                                                     "survey pop-up answers only when it ends)."),
                                      QStringLiteral("MS"));
const QCommandLineOption kScreenshotOption(
    QStringLiteral("screenshot"),
    QStringLiteral("show: save the host window with the tip in it as a PNG "
                   "once the tip is on screen (after --act); promote: save the "
                   "operation's window once it is on screen (before any --act, or at --act shot)."),
    QStringLiteral("FILE"));
const QCommandLineOption
    kActOption(QStringLiteral("act"),
               QStringLiteral("show: play the user on a widget tip's window, toast or text "
                              "link, once per option, in order: button (click its button; a "
                              "toast's operation button, a text link's icon), click (click "
                              "the window's centre), close (Escape on an open pop-up, a "
                              "toast's or text link's close button, else close the window); "
                              "on a pop-up tip's web page: close (the page closes its view), "
                              "load-error (the page fails to load)."),
               QStringLiteral("ACT"));
const QCommandLineOption
    kDomainOption(QStringLiteral("domain"),
                  QStringLiteral("show: a domain of the host's domain manager (repeatable; "
                                 "an empty URL removes it)."),
                  QStringLiteral("KEY=URL"));

bool number(const QString& text, int minimum, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum;
}

// The --domain values as key and address; false for one without "=" or without a key.
bool domainSettings(const QStringList& values, QList<QPair<QString, QString>>* settings)
{
    for (const QString& value : values) {
        const int equals = value.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return false;
        settings->append({value.left(equals), value.mid(equals + 1)});
    }
    return true;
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

void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` or `ms` passed; whether it was done.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms)
            return false;
        runEventsFor(20);
    }
    return true;
}

// A left click as the user makes it: press and release at `at` inside `target`.
void mouseClick(QWidget* target, const QPoint& at)
{
    const QPoint global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Top-level windows the tip opened over the host window (pop-ups, windows of the host's own), visible now.
QList<QWidget*> openPopups(const QWidget* host)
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

QString describe(const QWidget* widget)
{
    return QStringLiteral("%1 %2x%3")
        .arg(QLatin1String(widget->metaObject()->className()))
        .arg(widget->width())
        .arg(widget->height());
}

// The toast or text link shown in the host window, or null.
QWidget* tipWidget(QWidget* host)
{
    for (QWidget* child : host->findChildren<QWidget*>()) {
        const QLatin1String name(child->metaObject()->className());
        if (child->isVisible() &&
            (name == QLatin1String("KOperationToast") || name == QLatin1String("KOperationTextLink")))
            return child;
    }
    return nullptr;
}

// The button of `window` whose automation name ends with `suffix`, or null.
QAbstractButton* namedButton(QWidget* window, const char* suffix)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->property("qtspyName").toString().endsWith(QLatin1String(suffix)))
            return button;
    }
    return nullptr;
}

// Plays one act on the delivered window; false for an act it does not know.
bool play(HostContext& context, const QString& act, QWidget* window, QWidget* host)
{
    // A toast or text link: its operation button (or icon) and its close button.
    QAbstractButton* named =
        namedButton(window, act == QLatin1String(kActClose) ? "_button_close" : "_button_vip");
    if (!named && act == QLatin1String(kActButton))
        named = namedButton(window, "_iconButton");
    if (named && (act == QLatin1String(kActButton) || act == QLatin1String(kActClose))) {
        mouseClick(named, named->rect().center());
        runEventsFor(kActSettleMs);
        context.err() << "act " << act << ": clicked " << named->property("qtspyName").toString() << Qt::endl;
        return true;
    }
    if (act == QLatin1String(kActButton) || act == QLatin1String(kActClick)) {
        QWidget* target = window;
        QPoint at(window->width() / 2, window->height() / 2);
        if (act == QLatin1String(kActButton)) {
            auto* button = window->findChild<QAbstractButton*>();
            if (!button) {
                context.err() << "act button: the window has no button" << Qt::endl;
                return true;
            }
            target = button;
            at = button->rect().center();
        } else if (QWidget* child = window->childAt(at)) {
            at = child->mapFrom(window, at);
            target = child;
        }
        mouseClick(target, at);
        runEventsFor(kActSettleMs);
        context.err() << "act " << act << ": clicked " << target->metaObject()->className() << Qt::endl;
        for (const QWidget* popup : openPopups(host))
            context.err() << "pop-up shown: " << describe(popup) << Qt::endl;
        return true;
    }
    if (act == QLatin1String(kActClose)) {
        const QList<QWidget*> popups = openPopups(host);
        if (!popups.isEmpty()) {
            QPointer<QWidget> popup = popups.last();
            const QString name = describe(popup);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(popup, &escape);
            runEventsFor(kActSettleMs);
            context.err() << "act close: " << name
                          << (popup && popup->isVisible() ? " still open" : " closed") << Qt::endl;
        } else {
            window->close();
            runEventsFor(kActSettleMs);
            context.err() << "act close: the window closed" << Qt::endl;
        }
        return true;
    }
    return false;
}

// The host window as the user sees it: with its children and the pop-ups over it.
QImage screenshot(QWidget* host)
{
    QImage image = host->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    for (QWidget* popup : openPopups(host))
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
    int type = kDefaultType;
    int timeoutMs = kDefaultTimeoutMs;
    int waitMs = kDefaultWaitMs;
    int closeMs = -1;
    // Options share one parser with the other commands, whose defaults may differ: read only what was given.
    if ((parser.isSet(kTypeOption) && !number(parser.value(kTypeOption), -1, &type)) ||
        (parser.isSet(kTimeoutOption) && !number(parser.value(kTimeoutOption), 0, &timeoutMs)) ||
        (parser.isSet(kWaitOption) && !number(parser.value(kWaitOption), 0, &waitMs)) ||
        (parser.isSet(kCloseOption) && !number(parser.value(kCloseOption), 0, &closeMs))) {
        context.err() << "--type, --timeout, --wait and --close take whole numbers" << Qt::endl;
        return 2;
    }
    const QStringList acts = parser.values(kActOption);
    for (const QString& act : acts) {
        if (act != QLatin1String(kActButton) && act != QLatin1String(kActClick) &&
            act != QLatin1String(kActClose) && act != QLatin1String(kActLoadError)) {
            context.err() << "--act takes button, click, close or load-error" << Qt::endl;
            return 2;
        }
    }
    QList<QPair<QString, QString>> domainValues;
    if (!domainSettings(parser.values(kDomainOption), &domainValues)) {
        context.err() << "--domain takes KEY=URL" << Qt::endl;
        return 2;
    }
    const bool wantsWindow = type == oppanel::TipTypeWidget && closeMs < 0;
    // Acts on a pop-up tip's web page; the other tips' acts play on their widgets below.
    PageActs pageActs;
    if (type == oppanel::TipTypePopup && closeMs < 0) {
        QString error;
        if (!pageActs.parse(acts, &error)) {
            context.err() << error << Qt::endl;
            return 2;
        }
    }

    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    KDomainMgr* domains =
        KCoreApplication::instance() ? KCoreApplication::instance()->getDomainMgr() : nullptr;
    if (domains) {
        for (const auto& domain : domainValues)
            domains->setDomainUrl(domain.first, domain.second);
    } else if (!domainValues.isEmpty()) {
        context.err() << "the host has no domain manager for --domain" << Qt::endl;
        return 2;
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
    QPointer<QWidget> delivered;
    bool deliveryEnded = false;
    int answers = 0;
    QEventLoop loop;
    QTimer settle;
    settle.setSingleShot(true);
    QObject::connect(&settle, &QTimer::timeout, &loop, &QEventLoop::quit);

    oppanel::TipInfo info;
    info.key = parser.isSet(kKeyOption) ? parser.value(kKeyOption) : context.arguments.first();
    info.type = type;
    info.src = QStringLiteral("ambrel-host");
    info.appid = QStringLiteral("ambrel_host");
    info.funcName = QStringLiteral("show");
    info.parent = &window;
    info.receiver = &receiver;
    info.callback = [&](const QString& key, int result) {
        const QJsonObject line{{QStringLiteral("key"), key}, {QStringLiteral("result"), result}};
        printPages();
        context.out() << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) << Qt::endl;
        ++answers;
        pageActs.tipAnswered();
        // A wrong second answer has a while to come once every page act has played.
        if (pageActs.done() && !settle.isActive())
            settle.start(waitMs);
    };

    if (closeMs >= 0) {
        // The tip's own handle: shown now, closed by the host later.
        oppanel::IOperationTipProxy* proxy = nullptr;
        panels->createTipProxy(&window, &proxy);
        if (!proxy) {
            context.err() << "the panel manager gave no tip proxy" << Qt::endl;
            return 2;
        }
        proxy->setTipInfo(info);
        proxy->show();
        QTimer::singleShot(closeMs, proxy, [proxy] { proxy->close(QStringLiteral("host")); });
    } else if (type == oppanel::TipTypeWidget) {
        // A widget tip hands its window to the requester, who places it.
        panels->getOperationWidget(&receiver, info, [&](QWidget* widget) {
            deliveryEnded = true;
            delivered = widget;
            if (!widget) {
                context.err() << "no widget was delivered" << Qt::endl;
                return;
            }
            layout->insertWidget(1, widget, 0, Qt::AlignLeft);
            widget->show();
            context.err() << "widget delivered: " << widget->metaObject()->className() << Qt::endl;
        });
    } else {
        panels->showTip(info);
    }
    pageActs.start();

    const bool playsTip =
        (type == oppanel::TipTypeToast || type == oppanel::TipTypeTextLink) && closeMs < 0 && !acts.isEmpty();
    if (playsTip) {
        // A toast or text link lives in the host window until the user acts on it.
        QPointer<QWidget> tip;
        waitFor(
            [&] {
                tip = tipWidget(&window);
                return !tip.isNull();
            },
            timeoutMs);
        runEventsFor(kActSettleMs);
        for (const QString& act : acts) {
            if (!tip) {
                context.err() << "act " << act << ": no tip to act on" << Qt::endl;
                break;
            }
            play(context, act, tip, &window);
        }
        waitFor([&] { return answers > 0; }, timeoutMs);
        if (answers > 0)
            runEventsFor(waitMs);
    } else {
        QTimer::singleShot(timeoutMs, &loop, [&] {
            if (answers == 0 || !pageActs.done())
                loop.quit();
        });
        loop.exec();
    }
    printPages();

    if (wantsWindow && (!acts.isEmpty() || parser.isSet(kScreenshotOption))) {
        // The window arrives once it is built (a picture is downloaded first); it is on screen once
        // its icon is in too.
        waitFor([&] { return deliveryEnded; }, timeoutMs);
        if (KAppIconLoader* icons =
                KCoreApplication::instance() ? KCoreApplication::instance()->getOnlineIconLoader() : nullptr)
            waitFor([&] { return !icons->isLoading(); }, kIconWaitMs);
        runEventsFor(kActSettleMs);
        for (const QString& act : acts) {
            if (!delivered) {
                context.err() << "act " << act << ": no window to act on" << Qt::endl;
                break;
            }
            if (!play(context, act, delivered, &window))
                context.err() << "act " << act << ": a widget tip's window shows no page" << Qt::endl;
        }
    }
    takeScreenshot();
    if (!pageActs.done()) {
        context.err() << "not every act could play on the tip's page (or end the tip)" << Qt::endl;
        return 1;
    }
    if (answers != 1) {
        context.err() << answers << " answers (exactly one expected)" << Qt::endl;
        return 1;
    }
    return 0;
}

const HostCommand showCommand("show", "show CODE's tip through the exported panel manager in a host window",
                              {kServerOption, kTypeOption, kKeyOption, kTimeoutOption, kWaitOption,
                               kCloseOption, kScreenshotOption, kActOption, kDomainOption},
                              &runShow);

} // namespace
