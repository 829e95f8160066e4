// ambrel-host workflow FUNCID: a host function's workflow through the promotion handler's runWorkflow, from a
// host window. Each login the workflow asks for is printed as "login" and the keys of its parameters; each
// answer as one JSON line. Exit 0 only when exactly one answer came (after the first the host waits
// until nothing the run asked for can answer any more). Without --user nobody is signed in; --login plays the
// login window. Without --server the local configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"

#include "norvaneserverchoice.h"
#include "operationplay.h"
#include "pluginchoice.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikpromotionhandler.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/loginwindowtesting.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QWidget>

#include <memory>

namespace {

constexpr int kDefaultTimeoutMs = 5000;
// After the first answer the run goes quiet (nothing it asked for can answer any more) long before this.
constexpr int kDefaultWaitMs = 5000;
constexpr int kDefaultPrivilegeReadyMs = 0;
const char kNeverReady[] = "never";
// Who the login window signs in.
const char kLoginUser[] = "ambrel-user";

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kPositionOption(QStringLiteral("position"),
                                         QStringLiteral("workflow: position within the function."),
                                         QStringLiteral("P"));
const QCommandLineOption
    kTypeOption(QStringLiteral("type"),
                QStringLiteral("workflow: the operation step's tip type (-1 none, 0 toast, 1 dialog, "
                               "2 widget, 3 popup, 4 text link; default 1)."),
                QStringLiteral("N"));
const QCommandLineOption
    kTimeoutOption(QStringLiteral("timeout"),
                   QStringLiteral("workflow: how long to wait for the first answer in ms (default 5000)."),
                   QStringLiteral("MS"));
const QCommandLineOption kActOption(QStringLiteral("act"),
                                    QStringLiteral("workflow: once a dialog or widget exists, \"close\" "
                                                   "closes the host window, anything else clicks the "
                                                   "button with that text (repeatable, in order)."),
                                    QStringLiteral("PLAY"));
const QCommandLineOption
    kWaitOption(QStringLiteral("wait"),
                QStringLiteral("workflow: after the first answer, how long to wait at the most until nothing "
                               "the run asked for can answer any more, in ms (default 5000)."),
                QStringLiteral("MS"));
const QCommandLineOption kCodeOption(QStringLiteral("code"),
                                     QStringLiteral("workflow: channel code of the operation step."),
                                     QStringLiteral("CODE"));
const QCommandLineOption kUserOption(QStringLiteral("user"),
                                     QStringLiteral("workflow: the user signed in before the request "
                                                    "(default: nobody)."),
                                     QStringLiteral("ID"));
const QCommandLineOption kLoginOption(QStringLiteral("login"),
                                      QStringLiteral("workflow: what the login window answers a login "
                                                     "with (ok signs a user in; default: it never answers)."),
                                      QStringLiteral("ok|cancel"));
const QCommandLineOption
    kPrivilegeReadyOption(QStringLiteral("privilege-ready"),
                          QStringLiteral("workflow: when the account's privileges are ready after a login, "
                                         "in ms, or never (default 0)."),
                          QStringLiteral("MS|never"));

QString jsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Prints what the module answers and counts the answers.
class HostFunction : public QObject
{
public:
    explicit HostFunction(QTextStream& out)
        : m_out(out)
    {}

    void onWorkflow(const qlx::priv::WorkflowResult& result)
    {
        ++answers;
        // The fields in the order a reader expects them, values written as JSON.
        m_out << QStringLiteral("{\"result\": %1, \"errorCode\": %2, \"message\": %3, \"data\": %4}")
                     .arg(result.result)
                     .arg(result.errorCode)
                     .arg(jsonText(result.message))
                     .arg(QString::fromUtf8(QJsonDocument(result.data).toJson(QJsonDocument::Compact)))
              << Qt::endl;
    }

    void onLogin(const QVariantMap& params)
    {
        m_out << "login "
              << QString::fromUtf8(
                     QJsonDocument(QJsonArray::fromStringList(params.keys())).toJson(QJsonDocument::Compact))
              << Qt::endl;
    }

    int answers = 0;

private:
    QTextStream& m_out;
};

// An unset option takes this command's default: other commands register options of the same names.
bool number(const QCommandLineParser& parser, const QCommandLineOption& option, int fallback, int minimum,
            int* value)
{
    if (!parser.isSet(option)) {
        *value = fallback;
        return true;
    }
    bool ok = false;
    *value = parser.value(option).toInt(&ok);
    return ok && *value >= minimum;
}

bool privilegeReady(const QCommandLineParser& parser, int* ms)
{
    if (parser.value(kPrivilegeReadyOption) == QLatin1String(kNeverReady)) {
        *ms = -1;
        return true;
    }
    return number(parser, kPrivilegeReadyOption, kDefaultPrivilegeReadyMs, 0, ms);
}

int runWorkflow(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        context.err() << "usage: ambrel-host workflow FUNCID [options] (see --help)" << Qt::endl;
        return 2;
    }
    qlx::priv::WorkflowParam param;
    int timeoutMs = 0;
    int waitMs = 0;
    int readyMs = 0;
    if (!number(parser, kTimeoutOption, kDefaultTimeoutMs, 0, &timeoutMs) ||
        !number(parser, kWaitOption, kDefaultWaitMs, 0, &waitMs) ||
        !number(parser, kTypeOption, param.tipType, -1, &param.tipType) ||
        !privilegeReady(parser, &readyMs)) {
        context.err() << "--timeout, --wait and --type take whole numbers, --privilege-ready one or never"
                      << Qt::endl;
        return 2;
    }

    PluginChoice plugin;
    QString pluginError;
    if (!plugin.read(parser, &pluginError)) {
        context.err() << pluginError << Qt::endl;
        return 2;
    }
    plugin.apply();
    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    KCoreApplication* app = KCoreApplication::instance();
    rimdol::KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr;
    Ambrel::IKHandlerGetter* getter = context.handlerGetter();
    Ambrel::IKPromotionHandler* handler = getter ? getter->getPromotionHandler() : nullptr;
    if (!handler || !account) {
        context.err() << "the module gave no promotion handler, or the host has no account service"
                      << Qt::endl;
        return 2;
    }
    HostFunction host(context.out());
    QObject::connect(account, &rimdol::KAccountSdkProxy::loginRequested, &host, &HostFunction::onLogin);
    if (parser.isSet(kUserOption))
        account->signIn(parser.value(kUserOption));
    if (parser.isSet(kLoginOption)) {
        platform::testing::LoginWindowPlay play;
        play.userId = QString::fromLatin1(kLoginUser);
        play.outcome = parser.value(kLoginOption);
        play.privilegeReadyMs = readyMs;
        platform::testing::setLoginWindowPlay(play);
    }

    const QList<QWidget*> existing = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(existing.cbegin(), existing.cend());
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("ambrel-host"));
    window->resize(800, 600);
    window->show();

    param.funcId = context.arguments.first();
    param.src = QStringLiteral("ambrel-host");
    param.position = parser.value(kPositionOption);
    param.pluginName = plugin.name;
    param.code = parser.value(kCodeOption);
    param.parent = window.get();

    OperationPlay play(parser.values(kActOption), window, before);
    const bool accepted = handler->runWorkflow(param, {&host, &HostFunction::onWorkflow});
    context.err() << "runWorkflow returned " << (accepted ? "true" : "false") << Qt::endl;

    play.runUntilAnswered(host.answers, timeoutMs, waitMs);
    if (host.answers != 1) {
        context.err() << host.answers << " answers (exactly one expected)" << Qt::endl;
        return 1;
    }
    return 0;
}

const HostCommand workflowCommand("workflow", "run a host function's configured workflow",
                                  {kServerOption, kPositionOption, PluginChoice::pluginOption(),
                                   PluginChoice::pluginDirOption(), kCodeOption, kTypeOption, kUserOption,
                                   kLoginOption, kPrivilegeReadyOption, kActOption, kTimeoutOption,
                                   kWaitOption},
                                  &runWorkflow);

} // namespace
