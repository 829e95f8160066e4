// ambrel-host workflow FUNCID: a host function's workflow through the promotion handler's runWorkflow, from a
// host window. Each login the workflow asks for is printed as "login" and the keys of its parameters; each
// answer as one JSON line. Exit 0 only when exactly one answer came (after the first the host waits until
// nothing the run asked for can answer any more). Without --user nobody is signed in; --login plays the
// login window. --act and --screenshot play and save the operation step's tip (see TipPlay). Without
// --server the local configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostoptions.h"
#include "jsonline.h"
#include "promotionrequest.h"

#include "ambrel/ikpromotionhandler.h"
#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/loginwindowtesting.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int kDefaultPrivilegeReadyMs = 0;
const char kNeverReady[] = "never";
// Who the login window signs in.
const char kLoginUser[] = "ambrel-user";

const QCommandLineOption
    kTypeOption(QStringLiteral("type"),
                QStringLiteral("workflow: the operation step's tip type (-1 none, 0 toast, 1 dialog, "
                               "2 widget, 3 popup, 4 text link; default 1)."),
                QStringLiteral("N"));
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

struct WorkflowOptions
{
    qlx::priv::WorkflowParam param;
    QString user;
    QString login; // empty: the login window never answers
    int readyMs = kDefaultPrivilegeReadyMs;
    PromotionRequest request;
};

bool readNumbers(const QCommandLineParser& parser, WorkflowOptions* options)
{
    if (!optionalNumber(parser, kTypeOption, -1, &options->param.tipType))
        return false;
    if (parser.value(kPrivilegeReadyOption) == QLatin1String(kNeverReady)) {
        options->readyMs = -1;
        return true;
    }
    return optionalNumber(parser, kPrivilegeReadyOption, 0, &options->readyMs);
}

bool readOptions(const HostContext& context, WorkflowOptions* options, QString* error)
{
    const QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        *error = QStringLiteral("usage: ambrel-host workflow FUNCID [options] (see --help)");
        return false;
    }
    if (!readNumbers(parser, options)) {
        *error =
            QStringLiteral("--timeout, --wait and --type take whole numbers, --privilege-ready one or never");
        return false;
    }
    if (!options->request.read(parser, error))
        return false;
    options->param.funcId = context.arguments.first();
    options->param.src = QStringLiteral("ambrel-host");
    options->param.position = options->request.position;
    options->param.pluginName = options->request.plugin.name;
    options->param.code = parser.value(kCodeOption);
    options->user = parser.value(kUserOption);
    options->login = parser.value(kLoginOption);
    return true;
}

// Prints what the module answers and the logins it asks for, and counts the answers.
class HostFunction : public QObject
{
public:
    HostFunction(QTextStream& out, TipPlay& play)
        : m_out(out)
        , m_play(play)
    {}

    void onWorkflow(const qlx::priv::WorkflowResult& result)
    {
        // The fields in the order a reader expects them, values written as JSON.
        m_out << QStringLiteral("{\"result\": %1, \"errorCode\": %2, \"message\": %3, \"data\": %4}")
                     .arg(result.result)
                     .arg(result.errorCode)
                     .arg(jsonline::quoted(result.message))
                     .arg(QString::fromUtf8(QJsonDocument(result.data).toJson(QJsonDocument::Compact)))
              << Qt::endl;
        m_play.answered();
    }

    // The values of the parameters are left out. A QVariantMap returns its keys sorted, so the
    // line does not depend on the order in which they were inserted.
    void onLogin(const QVariantMap& params)
    {
        m_out << "login "
              << QString::fromUtf8(
                     QJsonDocument(QJsonArray::fromStringList(params.keys())).toJson(QJsonDocument::Compact))
              << Qt::endl;
    }

private:
    QTextStream& m_out;
    TipPlay& m_play;
};

// Who is signed in before the request, and what the login window answers.
void setUpAccount(rimdol::KAccountSdkProxy* account, const WorkflowOptions& options)
{
    if (!options.user.isEmpty())
        account->signIn(options.user);
    if (options.login.isEmpty())
        return;
    platform::testing::LoginWindowPlay play;
    play.userId = QString::fromLatin1(kLoginUser);
    play.outcome = options.login;
    play.privilegeReadyMs = options.readyMs;
    platform::testing::setLoginWindowPlay(play);
}

int play(HostContext& context, WorkflowOptions& options)
{
    Ambrel::IKPromotionHandler* handler = options.request.setUp(context);
    rimdol::KAccountSdkProxy* account = handler ? context.accountService() : nullptr;
    if (!account)
        return 2;
    setUpAccount(account, options);
    TipPlay play(context.err(), PromotionRequest::windowSize(), options.request.play);
    HostFunction host(context.out(), play);
    QObject::connect(account, &rimdol::KAccountSdkProxy::loginRequested, &host, &HostFunction::onLogin);
    options.param.parent = play.window();
    const bool accepted = handler->runWorkflow(options.param, {&host, &HostFunction::onWorkflow});
    context.err() << "runWorkflow returned " << (accepted ? "true" : "false") << Qt::endl;
    return play.run(QStringLiteral("answers"));
}

const HostCommand workflowCommand("workflow", "run a host function's configured workflow",
                                  PromotionRequest::options() +
                                      QList<QCommandLineOption>{kCodeOption, kTypeOption, kUserOption,
                                                                kLoginOption, kPrivilegeReadyOption},
                                  [](HostContext& context) {
                                      return context.readThenPlay(&readOptions, &play);
                                  });

} // namespace
