// ambrel-host show CODE: one tip through the module's exported panel manager, inside a host window.
// Prints each answer as {"key": K, "result": R}; exits 0 only when exactly one answer came (it waits a
// short while after the first for a wrong second one). Without --server the local configuration server
// runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "norvaneserverchoice.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/ioperationtipproxy.h"
#include "ambrel/tipinfo.h"
#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "host/kpluginmanager.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const char kModuleName[] = "ambrel";
const char kSurveyDomain[] = "personalweb";
constexpr int kDefaultType = oppanel::TipTypeWidget;
// A tip answers within its own 1000 ms request timeout; the rest is start-up slack.
constexpr int kDefaultTimeoutMs = 5000;
constexpr int kDefaultWaitMs = 500;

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
const QCommandLineOption kScreenshotOption(QStringLiteral("screenshot"),
                                           QStringLiteral("show: save the host window as a PNG at the end."),
                                           QStringLiteral("FILE"));

bool number(const QString& text, int minimum, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum;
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

    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    KDomainMgr* domains =
        KCoreApplication::instance() ? KCoreApplication::instance()->getDomainMgr() : nullptr;
    // The survey page's domain; the host's web view shows whatever page it names.
    if (domains && domains->getDomainUrl(QLatin1String(kSurveyDomain)).isEmpty())
        domains->setDomainUrl(QLatin1String(kSurveyDomain), server.base());

    // The module's panels reach their own library and handler through the host's plug-in manager.
    if (KPluginManager* plugins = KPluginManager::getInstance())
        plugins->registerPlugin(QLatin1String(kModuleName),
                                QFileInfo(context.module.fileName()).absolutePath());
    context.initModule();
    oppanel::IAppOperationPanelMgr* panels =
        context.module.getAppOperationPanelMgr ? context.module.getAppOperationPanelMgr() : nullptr;
    if (!panels) {
        context.err() << "the module gave no panel manager" << Qt::endl;
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("ambrel-host"));
    window.resize(800, 500);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("host window"), &window), 0, Qt::AlignTop);
    layout->addStretch(1);
    window.show();

    QObject receiver;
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
        context.out() << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) << Qt::endl;
        if (++answers == 1)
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

    QTimer::singleShot(timeoutMs, &loop, [&] {
        if (answers == 0)
            loop.quit();
    });
    loop.exec();
    if (parser.isSet(kScreenshotOption)) {
        const QString file = parser.value(kScreenshotOption);
        if (!window.grab().save(file, "PNG"))
            context.err() << "cannot write " << file << Qt::endl;
    }
    if (answers != 1) {
        context.err() << answers << " answers (exactly one expected)" << Qt::endl;
        return 1;
    }
    return 0;
}

const HostCommand showCommand("show", "show CODE's tip through the exported panel manager in a host window",
                              {kServerOption, kTypeOption, kKeyOption, kTimeoutOption, kWaitOption,
                               kCloseOption, kScreenshotOption},
                              &runShow);

} // namespace
