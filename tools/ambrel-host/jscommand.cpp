// ambrel-host js SCRIPT [--members] [--server URL] [--wait MS]: plays web pages
// against the module's JavaScript extension object. SCRIPT ("-" for standard
// input) is
//   {"calls": [{"page": n, "method": m, "args": [...]} | {"await": true}]}
// with page 1 by default; in args {"$fn": "name"} is a page function, and an
// "await" item waits until every page function handed so far has answered. One
// JSON line per call, per page-function call and (with --members) per member.
// The Norvane services and the task centre are the server given, or a local
// server on the bundled fixtures. After the calls it waits until each page
// function of a call that answered S_OK has answered (listeners excepted; at
// most MS ms, 10000 by default), lets the requests in flight end, and prints
//   {"unanswered": [names], "twice": [names]}
// exiting 1 when either list is not empty.
// Modal dialogs the page opens are closed in turn by the script's
//   "dialogs": [{"press": 0 | 1 | 2 | "esc"}]
// (Esc when none is left). Each web dialog opened prints
// {"webdialog": url, "width": w, "height": h}; a call item {"web": m, "args": {}}
// calls m of the last web dialog's page interface and prints {"web": m, "reply": {}}.
// The assistant plug-in is a stand-in that prints {"assistant": slot, "result": b}.
// --screenshots DIR saves each modal dialog (dialog-N.png) and each web dialog
// (webdialog-N.png) as it shows.

#include "hostcommand.h"
#include "hostcontext.h"
#include "norvaneserverchoice.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "host/kjscore.h"
#include "host/kjspagedriver.h"
#include "host/kpluginmanager.h"
#include "testing/dialogtesting.h"
#include "testing/webdialogtesting.h"
#include "vmolite/web/jscoretypes.h"
#include "vmolite/web/kxcommonjsapi.h"
#include "vmolite/web/kxcommonwebwidget.h"
#include "vmolite/widgets/klitecontentdlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kMalformed = 2;
constexpr int kDefaultPage = 1;
constexpr int kDefaultWaitMs = 10000;
// Requests in flight have ended once the local server has seen nothing for this long.
constexpr int kQuietMs = 300;
constexpr int kPollMs = 20;
const char kTaskCenterDomain[] = "personalact";
const QString kFunctionKey = QStringLiteral("$fn");
// Methods whose functions are listeners: called for every event, or never.
const QStringList kListenerMethods = {QStringLiteral("addEventListener"),
                                      QStringLiteral("removeEventListener")};

const QCommandLineOption kMembersOption(QStringLiteral("members"),
                                        QStringLiteral("js: first print every member of the object."));
const QCommandLineOption
    kServerOption(QStringLiteral("server"),
                  QStringLiteral("js: base URL of the Norvane services and the task centre (default: a local "
                                 "server on the bundled fixtures)."),
                  QStringLiteral("URL"));
const QCommandLineOption kScreenshotsOption(QStringLiteral("screenshots"),
                                            QStringLiteral("js: save each modal dialog and web dialog "
                                                           "the page opens as a PNG in DIR."),
                                            QStringLiteral("DIR"));
const QCommandLineOption
    kWaitOption(QStringLiteral("wait"),
                QStringLiteral("js: wait at most MS ms for page functions (default 10000)."),
                QStringLiteral("MS"));

struct Call
{
    int page = kDefaultPage;
    QString method;
    QJsonArray args;
    bool await = false; // waits for the page functions handed so far
    QString web;        // a call into the last web dialog's page
    QJsonObject webArgs;
};

// The assistant plug-in as the web dialog's page reaches it.
class AssistantStandIn : public QObject
{
    Q_OBJECT

public:
    explicit AssistantStandIn(std::function<void(bool)> print)
        : m_print(std::move(print))
    {}

public Q_SLOTS:
    void notifyAiTipsResult(bool result) { m_print(result); }

private:
    std::function<void(bool)> m_print;
};

// The page functions named in a call's arguments, in order.
QStringList functionNames(const QJsonArray& args)
{
    QStringList names;
    for (const QJsonValue& arg : args) {
        const QJsonObject object = arg.toObject();
        if (object.size() == 1 && object.value(kFunctionKey).isString())
            names.append(object.value(kFunctionKey).toString());
    }
    return names;
}

// How often each page function was expected to answer and did.
class AnswerBook
{
public:
    void expect(const QString& name) { ++m_expected[name]; }
    void answered(const QString& name) { ++m_answered[name]; }
    bool allAnswered() const
    {
        for (auto it = m_expected.cbegin(); it != m_expected.cend(); ++it) {
            if (m_answered.value(it.key()) < it.value())
                return false;
        }
        return true;
    }
    QJsonArray unanswered() const
    {
        QJsonArray names;
        for (auto it = m_expected.cbegin(); it != m_expected.cend(); ++it) {
            for (int i = m_answered.value(it.key()); i < it.value(); ++i)
                names.append(it.key());
        }
        return names;
    }
    QJsonArray twice() const
    {
        QJsonArray names;
        for (auto it = m_expected.cbegin(); it != m_expected.cend(); ++it) {
            if (m_answered.value(it.key()) > it.value())
                names.append(it.key());
        }
        return names;
    }

private:
    QMap<QString, int> m_expected;
    QMap<QString, int> m_answered;
};

// Runs the event loop until `done` or `deadline` (ms of `clock`); at once when
// the application is quitting, whose loops no longer run.
void runUntil(const std::function<bool()>& done, const QElapsedTimer& clock, qint64 deadline)
{
    if (done() || clock.elapsed() >= deadline)
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= deadline)
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// JSON with ", " and ": " between items, keys in the order given.
QString render(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(render(item));
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList items;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            items.append(render(it.key()) + QLatin1String(": ") + render(it.value()));
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    default: {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
    }
}

QString line(const QList<QPair<QString, QJsonValue>>& fields)
{
    QStringList items;
    for (const auto& field : fields)
        items.append(render(field.first) + QLatin1String(": ") + render(field.second));
    return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString hresultText(HRESULT hr)
{
    return QStringLiteral("0x%1")
        .arg(quint32(hr), 8, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

QString wide(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), int(text.size()));
}

bool readScript(const QString& path, QList<Call>* calls, QList<int>* presses, QString* problem)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("not JSON: %1 at %2").arg(error.errorString()).arg(error.offset);
        return false;
    }
    const QJsonValue list = document.object().value(QLatin1String("calls"));
    if (!document.isObject() || !list.isArray()) {
        *problem = QStringLiteral("the script needs an object with a \"calls\" array");
        return false;
    }
    const QJsonValue dialogs = document.object().value(QLatin1String("dialogs"));
    if (!dialogs.isUndefined() && !dialogs.isArray()) {
        *problem = QStringLiteral("\"dialogs\" is an array");
        return false;
    }
    for (const QJsonValue& dialog : dialogs.toArray()) {
        const QJsonValue press = dialog.toObject().value(QLatin1String("press"));
        if (press.toString() == QLatin1String("esc")) {
            presses->append(platform::testing::kDialogPressEsc);
            continue;
        }
        const double number = press.toDouble(-1);
        if (!press.isDouble() || (number != 0 && number != 1 && number != 2)) {
            *problem = QStringLiteral("a dialog's \"press\" is 0, 1, 2 or \"esc\"");
            return false;
        }
        presses->append(int(number));
    }
    const QJsonArray items = list.toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        if (items.at(i).isObject() && item.value(QLatin1String("web")).isString()) {
            const QJsonValue args = item.value(QLatin1String("args"));
            if (!args.isUndefined() && !args.isObject()) {
                *problem = QStringLiteral("call %1: a web call's \"args\" is an object").arg(i);
                return false;
            }
            Call call;
            call.web = item.value(QLatin1String("web")).toString();
            call.webArgs = args.toObject();
            calls->append(call);
            continue;
        }
        if (items.at(i).isObject() && item.value(QLatin1String("await")).toBool() &&
            !item.contains(QLatin1String("method"))) {
            Call call;
            call.await = true;
            calls->append(call);
            continue;
        }
        const QJsonValue page = item.value(QLatin1String("page"));
        const QJsonValue method = item.value(QLatin1String("method"));
        const QJsonValue args = item.value(QLatin1String("args"));
        Call call;
        if (!items.at(i).isObject() || !method.isString()) {
            *problem = QStringLiteral("call %1 needs a \"method\" string").arg(i);
            return false;
        }
        if (!page.isUndefined()) {
            const double number = page.toDouble(-1);
            if (!page.isDouble() || number < 0 || number > 0x7FFFFFFF || number != double(int(number))) {
                *problem = QStringLiteral("call %1: \"page\" is a page number").arg(i);
                return false;
            }
            call.page = int(number);
        }
        if (!args.isUndefined() && !args.isArray()) {
            *problem = QStringLiteral("call %1: \"args\" is an array").arg(i);
            return false;
        }
        call.method = method.toString();
        call.args = args.toArray();
        calls->append(call);
    }
    return true;
}

void printMembers(HostContext& context, const JsClassInfo& info)
{
    for (const std::u16string& name : info.order) {
        const JsMemberRecord& member = info.members.at(name);
        QJsonArray params;
        for (const JsParamRecord& param : member.params)
            params.append(QJsonArray{int(param.vt), int(param.kind),
                                     param.named ? QJsonValue(wide(param.name)) : QJsonValue()});
        context.out() << line({{QStringLiteral("member"), wide(member.name)},
                               {QStringLiteral("result"), int(member.resultType)},
                               {QStringLiteral("params"), params}})
                      << Qt::endl;
    }
}

int runJs(HostContext& context)
{
    if (context.arguments.size() != 1) {
        context.err() << "usage: ambrel-host js SCRIPT [--members] [--server URL] [--wait MS]" << Qt::endl;
        return kMalformed;
    }
    int waitMs = kDefaultWaitMs;
    if (context.parser.isSet(kWaitOption)) {
        bool ok = false;
        waitMs = context.parser.value(kWaitOption).toInt(&ok);
        if (!ok || waitMs < 0) {
            context.err() << "js: --wait takes a whole number of ms" << Qt::endl;
            return kMalformed;
        }
    }
    QList<Call> calls;
    QList<int> presses;
    QString problem;
    if (!readScript(context.arguments.first(), &calls, &presses, &problem)) {
        context.err() << "js: " << problem << Qt::endl;
        return kMalformed;
    }
    NorvaneServerChoice server;
    if (!server.apply(context, context.parser.value(kServerOption)))
        return kMalformed;
    if (KDomainMgr* domains = KCoreApplication::instance()->getDomainMgr())
        domains->setDomainUrl(QLatin1String(kTaskCenterDomain), server.base());
    context.initModule();
    KCoreApplication* app = KCoreApplication::instance();
    KJsCore* core = app ? app->getJsCore() : nullptr;
    if (!core || !context.module.getExtensionJsApiObj) {
        context.err() << "js: no JavaScript core or no GetExtensionJsApiObj export" << Qt::endl;
        return 1;
    }
    const HRESULT loaded = core->loadExtension(context.module.getExtensionJsApiObj());
    if (FAILED(loaded) || !core->extensionObject()) {
        context.err() << "js: the extension object did not register: " << hresultText(loaded) << Qt::endl;
        return 1;
    }

    // The page's modal dialogs never wait for a user. Without a host window the
    // last of them closing would quit the host while page functions are pending.
    platform::testing::setModalDialogsDriven(true);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString shots = context.parser.value(kScreenshotsOption);
    int dialogShots = 0;
    auto save = [&context, shots](QWidget* widget, const QString& name) {
        if (shots.isEmpty() || !widget)
            return;
        QDir().mkpath(shots);
        const QString file = QDir(shots).filePath(name);
        if (!widget->grab().save(file))
            context.err() << "js: cannot save " << file << Qt::endl;
    };
    if (!shots.isEmpty()) {
        platform::testing::setModalDialogHook([&save, &dialogShots](KLiteContentDlg* dialog) {
            save(dialog, QStringLiteral("dialog-%1.png").arg(++dialogShots));
        });
    }
    for (int press : presses)
        platform::testing::queueDialogPress(press);
    AssistantStandIn assistant([&context](bool result) {
        context.out() << line({{QStringLiteral("assistant"), QStringLiteral("notifyAiTipsResult")},
                               {QStringLiteral("result"), result}})
                      << Qt::endl;
    });
    if (KPluginManager* plugins = KPluginManager::getInstance())
        plugins->setPluginInstanceObject(QStringLiteral("wyvenor"), &assistant);
    int webDialogsSeen = 0;
    auto printWebDialogs = [&] {
        const auto widgets = platform::testing::webWidgets();
        for (; webDialogsSeen < widgets.size(); ++webDialogsSeen) {
            const auto& record = widgets.at(webDialogsSeen);
            save(record.widget.data(), QStringLiteral("webdialog-%1.png").arg(webDialogsSeen + 1));
            context.out() << line({{QStringLiteral("webdialog"), record.url},
                                   {QStringLiteral("width"), record.width},
                                   {QStringLiteral("height"), record.height}})
                          << Qt::endl;
        }
    };
    auto callWeb = [&](const Call& call) {
        QCoreApplication::processEvents();
        printWebDialogs();
        const auto widgets = platform::testing::webWidgets();
        vmolite::KxCommonWebWidget* widget = widgets.isEmpty() ? nullptr : widgets.last().widget.data();
        vmolite::KxCommonJsApi* api = widget ? widget->jsApi() : nullptr;
        QJsonValue reply;
        if (api) {
            const QString text = api->callFromPage(
                call.web, QString::fromUtf8(QJsonDocument(call.webArgs).toJson(QJsonDocument::Compact)));
            reply = QJsonDocument::fromJson(text.toUtf8()).object();
        }
        QList<QPair<QString, QJsonValue>> fields = {{QStringLiteral("web"), call.web},
                                                    {QStringLiteral("reply"), reply}};
        if (!api)
            fields.append({QStringLiteral("error"), QStringLiteral("no web dialog")});
        context.out() << line(fields) << Qt::endl;
        QCoreApplication::processEvents();
    };

    AnswerBook book;
    std::map<int, std::unique_ptr<KJsPageDriver>> pages;
    auto pageFor = [&](int number) -> KJsPageDriver& {
        std::unique_ptr<KJsPageDriver>& driver = pages[number];
        if (!driver) {
            driver = std::make_unique<KJsPageDriver>(core, number);
            driver->setFunctionSink([&context, &book](const QString& name, const QJsonArray& args) {
                book.answered(name);
                context.out() << line({{QStringLiteral("function"), name}, {QStringLiteral("args"), args}})
                              << Qt::endl;
            });
        }
        return *driver;
    };
    QElapsedTimer clock;
    clock.start();
    auto awaitAnswers = [&] {
        runUntil([&] { return book.allAnswered(); }, clock, clock.elapsed() + waitMs);
    };

    if (context.parser.isSet(kMembersOption)) {
        pageFor(calls.isEmpty() ? kDefaultPage : calls.first().page).bind();
        if (const JsClassInfo* info = core->classInfo())
            printMembers(context, *info);
    }
    for (int i = 0; i < calls.size(); ++i) {
        const Call& call = calls.at(i);
        if (call.await) {
            awaitAnswers();
            printWebDialogs();
            continue;
        }
        if (!call.web.isEmpty()) {
            callWeb(call);
            continue;
        }
        const KJsPageDriver::Answer answer = pageFor(call.page).call(call.method, call.args);
        if (answer.hr == S_OK && !kListenerMethods.contains(call.method)) {
            for (const QString& name : functionNames(call.args))
                book.expect(name);
        }
        QList<QPair<QString, QJsonValue>> fields = {{QStringLiteral("call"), i},
                                                    {QStringLiteral("method"), call.method},
                                                    {QStringLiteral("hr"), hresultText(answer.hr)}};
        if (answer.hasError)
            fields.append({QStringLiteral("error"), answer.error});
        context.out() << line(fields) << Qt::endl;
    }
    // Answers a member schedules for later still reach their page.
    QCoreApplication::processEvents();
    awaitAnswers();
    // Reports sent on the way (shows, clicks, the task centre) reach the server.
    qint64 lastActivity = clock.elapsed();
    int seen = -1;
    KNorvaneDevServer* local = server.localServer();
    runUntil(
        [&] {
            const int now = local ? local->requests().size() : 0;
            if (now != seen) {
                seen = now;
                lastActivity = clock.elapsed();
            }
            return clock.elapsed() - lastActivity >= kQuietMs;
        },
        clock, clock.elapsed() + std::max(waitMs, kQuietMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    printWebDialogs();
    platform::testing::setModalDialogHook(nullptr);
    for (const auto& record : platform::testing::webWidgets())
        delete record.widget.data();

    const QJsonArray unanswered = book.unanswered();
    const QJsonArray twice = book.twice();
    context.out() << line({{QStringLiteral("unanswered"), unanswered}, {QStringLiteral("twice"), twice}})
                  << Qt::endl;
    return unanswered.isEmpty() && twice.isEmpty() ? 0 : 1;
}

const HostCommand jsCommand("js", "play web pages' calls of the JavaScript extension object",
                            {kMembersOption, kServerOption, kWaitOption, kScreenshotsOption}, &runJs);

} // namespace

#include "jscommand.moc"
