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
#include "hostevents.h"
#include "hostoptions.h"
#include "hostshot.h"
#include "jsonline.h"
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
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using jsonline::line;

constexpr int kMalformed = 2;
constexpr int kDefaultPage = 1;
constexpr int kDefaultWaitMs = 10000;
// Requests in flight have ended once the local server has seen nothing for this long.
constexpr int kQuietMs = 300;
const char kTaskCenterDomain[] = "personalact";
const char kAssistantPlugin[] = "wyvenor";
const QString kFunctionKey = QStringLiteral("$fn");
// Methods whose functions are listeners: called for every event, or never.
const QStringList kListenerMethods = {QStringLiteral("addEventListener"),
                                      QStringLiteral("removeEventListener")};

const QCommandLineOption kMembersOption(QStringLiteral("members"),
                                        QStringLiteral("js: first print every member of the object."));
const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kScreenshotsOption(QStringLiteral("screenshots"),
                                            QStringLiteral("js: save each modal dialog and web dialog "
                                                           "the page opens as a PNG in DIR."),
                                            QStringLiteral("DIR"));
const QCommandLineOption
    kWaitOption(QStringLiteral("wait"),
                QStringLiteral("js: wait at most MS ms for page functions (default 10000)."),
                QStringLiteral("MS"));

// One script item in one of three forms. runJs tests await first, then a non-empty web, and takes
// what is left as a page call using page, method and args.
struct Call
{
    int page = kDefaultPage;
    QString method;
    QJsonArray args;
    bool await = false; // waits for the page functions handed so far
    QString web;        // a call into the last web dialog's page
    QJsonObject webArgs;
};

struct JsOptions
{
    QList<Call> calls;
    QList<int> presses;
    int waitMs = kDefaultWaitMs;
    bool members = false;
    QString screenshots;
    QString server;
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
    // Being a slot, it can be invoked by name through the meta-object; Q_OBJECT in a .cpp is also
    // why the moc output is included at the end.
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
        // Only top-level arguments count, and the object must hold nothing but the marker:
        // [{"$fn": "a"}, 5, {"$fn": "b"}] gives "a" and "b". A name given twice is returned twice,
        // so two answers are expected. A non-object turns into an empty object and is passed over.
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
    bool allAnswered() const { return unanswered().isEmpty(); }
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
    // QMap sorts by key, so both result lists come out in name order whatever the order of the
    // answers.
    QMap<QString, int> m_expected;
    QMap<QString, int> m_answered;
};

QString hresultText(HRESULT hr)
{
    // The unsigned cast keeps a failure code, negative as HRESULT, at eight digits. toUpper also
    // raises the prefix, so 0x8007000e passes through 0X8007000E and ends as 0x8007000E.
    return QStringLiteral("0x%1")
        .arg(quint32(hr), 8, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

QString wide(const std::u16string& text)
{
    // The length is passed along, so the text needs no terminating zero.
    return QString::fromUtf16(text.data(), int(text.size()));
}

bool readDocument(const QString& path, QJsonObject* script, QString* problem)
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
    if (!document.isObject() || !document.object().value(QLatin1String("calls")).isArray()) {
        *problem = QStringLiteral("the script needs an object with a \"calls\" array");
        return false;
    }
    *script = document.object();
    return true;
}

bool readPresses(const QJsonValue& dialogs, QList<int>* presses, QString* problem)
{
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
    return true;
}

// A call of the page to a member: {"page": n, "method": m, "args": [...]}.
bool readMemberCall(int i, const QJsonObject& item, Call* call, QString* problem)
{
    const QJsonValue page = item.value(QLatin1String("page"));
    const QJsonValue method = item.value(QLatin1String("method"));
    const QJsonValue args = item.value(QLatin1String("args"));
    if (!method.isString()) {
        *problem = QStringLiteral("call %1 needs a \"method\" string").arg(i);
        return false;
    }
    if (!page.isUndefined()) {
        const double number = page.toDouble(-1);
        if (!page.isDouble() || number < 0 || number > 0x7FFFFFFF || number != double(int(number))) {
            *problem = QStringLiteral("call %1: \"page\" is a page number").arg(i);
            return false;
        }
        call->page = int(number);
    }
    if (!args.isUndefined() && !args.isArray()) {
        *problem = QStringLiteral("call %1: \"args\" is an array").arg(i);
        return false;
    }
    call->method = method.toString();
    call->args = args.toArray();
    return true;
}

bool readCall(int i, const QJsonValue& value, Call* call, QString* problem)
{
    const QJsonObject item = value.toObject();
    if (value.isObject() && item.value(QLatin1String("web")).isString()) {
        const QJsonValue args = item.value(QLatin1String("args"));
        if (!args.isUndefined() && !args.isObject()) {
            *problem = QStringLiteral("call %1: a web call's \"args\" is an object").arg(i);
            return false;
        }
        call->web = item.value(QLatin1String("web")).toString();
        call->webArgs = args.toObject();
        return true;
    }
    if (value.isObject() && item.value(QLatin1String("await")).toBool() &&
        !item.contains(QLatin1String("method"))) {
        call->await = true;
        return true;
    }
    if (!value.isObject()) {
        *problem = QStringLiteral("call %1 needs a \"method\" string").arg(i);
        return false;
    }
    return readMemberCall(i, item, call, problem);
}

bool readScript(const QString& path, JsOptions* options, QString* problem)
{
    QJsonObject script;
    if (!readDocument(path, &script, problem) ||
        !readPresses(script.value(QLatin1String("dialogs")), &options->presses, problem))
        return false;
    const QJsonArray items = script.value(QLatin1String("calls")).toArray();
    for (int i = 0; i < items.size(); ++i) {
        Call call;
        if (!readCall(i, items.at(i), &call, problem))
            return false;
        options->calls.append(call);
    }
    return true;
}

bool readOptions(const HostContext& context, JsOptions* options, QString* error)
{
    if (context.arguments.size() != 1) {
        *error = QStringLiteral("usage: ambrel-host js SCRIPT [--members] [--server URL] [--wait MS]");
        return false;
    }
    if (!optionalNumber(context.parser, kWaitOption, 0, &options->waitMs)) {
        *error = QStringLiteral("js: --wait takes a whole number of ms");
        return false;
    }
    if (!readScript(context.arguments.first(), options, error)) {
        error->prepend(QStringLiteral("js: "));
        return false;
    }
    options->members = context.parser.isSet(kMembersOption);
    options->screenshots = context.parser.value(kScreenshotsOption);
    options->server = context.parser.value(kServerOption);
    return true;
}

// One play of a script: the extension object loaded in the host's JavaScript core, the pages' calls
// made in order, and what came of them.
class JsRun
{
public:
    JsRun(HostContext& context, const JsOptions& options)
        : m_context(context)
        , m_options(options)
        , m_assistant([this](bool result) {
            m_context.out() << line({{QStringLiteral("assistant"), QStringLiteral("notifyAiTipsResult")},
                                     {QStringLiteral("result"), result}})
                            << Qt::endl;
        })
    {}
    ~JsRun();

    int run();

private:
    int setUp();
    void driveDialogs();
    void printMembers();
    void call(int index, const Call& call);
    void callWeb(const Call& call);
    void awaitAnswers();
    void waitForReports();
    void printWebDialogs();
    void save(QWidget* widget, const QString& name);
    KJsPageDriver& page(int number);

    HostContext& m_context;
    const JsOptions& m_options;
    KJsCore* m_core = nullptr;
    AssistantStandIn m_assistant;
    AnswerBook m_book;
    std::map<int, std::unique_ptr<KJsPageDriver>> m_pages;
    int m_dialogShots = 0;
    int m_webDialogsSeen = 0;
};

JsRun::~JsRun()
{
    platform::testing::setModalDialogHook(nullptr);
}

int JsRun::run()
{
    if (const int refused = setUp())
        return refused;
    driveDialogs();
    if (m_options.members)
        printMembers();
    for (int i = 0; i < m_options.calls.size(); ++i)
        call(i, m_options.calls.at(i));
    // Answers a member schedules for later still reach their page.
    QCoreApplication::processEvents();
    awaitAnswers();
    waitForReports();
    printWebDialogs();
    for (const auto& record : platform::testing::webWidgets())
        delete record.widget.data();
    const QJsonArray unanswered = m_book.unanswered();
    const QJsonArray twice = m_book.twice();
    m_context.out() << line({{QStringLiteral("unanswered"), unanswered}, {QStringLiteral("twice"), twice}})
                    << Qt::endl;
    return unanswered.isEmpty() && twice.isEmpty() ? 0 : 1;
}

// The exit code of a host that cannot play the script, else 0.
int JsRun::setUp()
{
    if (!m_context.startServer(m_options.server))
        return kMalformed;
    if (KDomainMgr* domains = KCoreApplication::instance()->getDomainMgr())
        domains->setDomainUrl(QLatin1String(kTaskCenterDomain), m_context.server().base());
    m_context.initModule();
    KCoreApplication* app = KCoreApplication::instance();
    m_core = app ? app->getJsCore() : nullptr;
    if (!m_core || !m_context.module.getExtensionJsApiObj) {
        m_context.err() << "js: no JavaScript core or no GetExtensionJsApiObj export" << Qt::endl;
        return 1;
    }
    const HRESULT loaded = m_core->loadExtension(m_context.module.getExtensionJsApiObj());
    if (FAILED(loaded) || !m_core->extensionObject()) {
        m_context.err() << "js: the extension object did not register: " << hresultText(loaded) << Qt::endl;
        return 1;
    }
    if (KPluginManager* plugins = KPluginManager::getInstance())
        plugins->setPluginInstanceObject(QLatin1String(kAssistantPlugin), &m_assistant);
    return 0;
}

// The page's modal dialogs never wait for a user. Without a host window the last of them closing would
// quit the host while page functions are pending.
void JsRun::driveDialogs()
{
    platform::testing::setModalDialogsDriven(true);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!m_options.screenshots.isEmpty()) {
        platform::testing::setModalDialogHook([this](KLiteContentDlg* dialog) {
            save(dialog, QStringLiteral("dialog-%1.png").arg(++m_dialogShots));
        });
    }
    for (int press : m_options.presses)
        platform::testing::queueDialogPress(press);
}

void JsRun::printMembers()
{
    page(m_options.calls.isEmpty() ? kDefaultPage : m_options.calls.first().page).bind();
    const JsClassInfo* info = m_core->classInfo();
    if (!info)
        return;
    for (const std::u16string& name : info->order) {
        const JsMemberRecord& member = info->members.at(name);
        QJsonArray params;
        for (const JsParamRecord& param : member.params)
            params.append(QJsonArray{int(param.vt), int(param.kind),
                                     param.named ? QJsonValue(wide(param.name)) : QJsonValue()});
        m_context.out() << line({{QStringLiteral("member"), wide(member.name)},
                                 {QStringLiteral("result"), int(member.resultType)},
                                 {QStringLiteral("params"), params}})
                        << Qt::endl;
    }
}

void JsRun::call(int index, const Call& call)
{
    if (call.await) {
        awaitAnswers();
        printWebDialogs();
        return;
    }
    if (!call.web.isEmpty()) {
        callWeb(call);
        return;
    }
    const KJsPageDriver::Answer answer = page(call.page).call(call.method, call.args);
    if (answer.hr == S_OK && !kListenerMethods.contains(call.method)) {
        for (const QString& name : functionNames(call.args))
            m_book.expect(name);
    }
    QList<QPair<QString, QJsonValue>> fields = {{QStringLiteral("call"), index},
                                                {QStringLiteral("method"), call.method},
                                                {QStringLiteral("hr"), hresultText(answer.hr)}};
    if (answer.hasError)
        fields.append({QStringLiteral("error"), answer.error});
    m_context.out() << line(fields) << Qt::endl;
}

void JsRun::callWeb(const Call& call)
{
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
    m_context.out() << line(fields) << Qt::endl;
    QCoreApplication::processEvents();
}

void JsRun::awaitAnswers()
{
    hostevents::waitFor([this] { return m_book.allAnswered(); }, m_options.waitMs);
}

// Reports sent on the way (shows, clicks, the task centre) reach the server.
void JsRun::waitForReports()
{
    KNorvaneDevServer* local = m_context.server().localServer();
    hostevents::waitUntilSteady([local] { return QString::number(local ? local->requests().size() : 0); },
                                kQuietMs, std::max(m_options.waitMs, kQuietMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void JsRun::printWebDialogs()
{
    const auto widgets = platform::testing::webWidgets();
    for (; m_webDialogsSeen < widgets.size(); ++m_webDialogsSeen) {
        const auto& record = widgets.at(m_webDialogsSeen);
        save(record.widget.data(), QStringLiteral("webdialog-%1.png").arg(m_webDialogsSeen + 1));
        m_context.out() << line({{QStringLiteral("webdialog"), record.url},
                                 {QStringLiteral("width"), record.width},
                                 {QStringLiteral("height"), record.height}})
                        << Qt::endl;
    }
}

void JsRun::save(QWidget* widget, const QString& name)
{
    if (m_options.screenshots.isEmpty() || !widget)
        return;
    QDir().mkpath(m_options.screenshots);
    hostshot::save(widget->grab().toImage(), QDir(m_options.screenshots).filePath(name), m_context.err());
}

KJsPageDriver& JsRun::page(int number)
{
    std::unique_ptr<KJsPageDriver>& driver = m_pages[number];
    if (!driver) {
        driver = std::make_unique<KJsPageDriver>(m_core, number);
        driver->setFunctionSink([this](const QString& name, const QJsonArray& args) {
            m_book.answered(name);
            hostevents::recheck();
            m_context.out() << line({{QStringLiteral("function"), name}, {QStringLiteral("args"), args}})
                            << Qt::endl;
        });
    }
    return *driver;
}

int play(HostContext& context, JsOptions& options)
{
    return JsRun(context, options).run();
}

const HostCommand jsCommand("js", "play web pages' calls of the JavaScript extension object",
                            {kMembersOption, kServerOption, kScreenshotsOption, kWaitOption},
                            [](HostContext& context) { return context.readThenPlay(&readOptions, &play); });

} // namespace

#include "jscommand.moc"
