// ambrel-host get CODE: one request (or --repeat N identical ones at once) through the module's Norvane
// handler; one JSON line per answer. Without --server the local configuration server runs in process on
// the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostevents.h"
#include "hostoptions.h"
#include "norvaneserverchoice.h"

#include "ambrel/iknorvanehandler.h"
#include "tuning/moduleknobs.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// What the network plug-in and the client use when nothing shorter is set.
constexpr int kDefaultAttemptMs = 30000;
// Used here for the waiting bound only. The help text of --retry-delay repeats the number, so the
// two have to change together.
constexpr int kDefaultRetryDelayMs = 30000;
// The first attempt and three retries.
constexpr int kAttemptsWithRetry = 4;
constexpr int kAnswerSlackMs = 5000;

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kTimeoutOption(QStringLiteral("timeout"),
                                        QStringLiteral("get: timeout of each attempt in ms (0, the default: "
                                                       "the plug-in's)."),
                                        QStringLiteral("MS"));
const QCommandLineOption kNoCacheOption(QStringLiteral("no-cache"), QStringLiteral("get: skip the cache."));
const QCommandLineOption kNoRetryOption(QStringLiteral("no-retry"),
                                        QStringLiteral("get: do not retry a failure."));
const QCommandLineOption
    kRetryDelayOption(QStringLiteral("retry-delay"),
                      QStringLiteral("get (debugging): retry delay in ms instead of 30000."),
                      QStringLiteral("MS"));
const QCommandLineOption
    kWaitOption(QStringLiteral("wait"),
                QStringLiteral("get: give up after MS ms (default: the longest the attempts, their retry "
                               "delays and a slack can take)."),
                QStringLiteral("MS"));

struct GetOptions
{
    NorVaneRequestInfo request;
    int repeat = 1;
    int retryDelayMs = kDefaultRetryDelayMs;
    int waitMs = 0; // 0: the longest the attempts can take
    QString server;
};

bool readNumbers(const QCommandLineParser& parser, GetOptions* options, QString* error)
{
    if (optionalNumber(parser, kTimeoutOption, 0, &options->request.timeout) &&
        optionalNumber(parser, repeatOption(), 1, &options->repeat) &&
        optionalNumber(parser, kRetryDelayOption, 1, &options->retryDelayMs) &&
        optionalNumber(parser, kWaitOption, 1, &options->waitMs))
        return true;
    *error = QStringLiteral("--timeout, --repeat, --retry-delay and --wait take whole numbers (--repeat and "
                            "--wait at least 1)");
    return false;
}

bool readOptions(const HostContext& context, GetOptions* options, QString* error)
{
    const QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        *error = QStringLiteral("usage: ambrel-host get CODE [options] (see --help)");
        return false;
    }
    NorVaneRequestInfo& request = options->request;
    request.code = context.arguments.first();
    request.noCache = parser.isSet(kNoCacheOption);
    request.needRetry = !parser.isSet(kNoRetryOption);
    request.timeout = 0;
    if (!readFilterAndExtra(parser, &request.filter, &request.extra, error))
        return false;
    options->server = parser.value(kServerOption);
    return readNumbers(parser, options, error);
}

// Every attempt ends by its timeout at the latest; retries wait their delay in between.
int answerBoundMs(const GetOptions& options)
{
    if (options.waitMs > 0)
        return options.waitMs;
    const int attempts = options.request.needRetry ? kAttemptsWithRetry : 1;
    const int attemptMs = options.request.timeout > 0 ? options.request.timeout : kDefaultAttemptMs;
    return attempts * attemptMs + (attempts - 1) * options.retryDelayMs + kAnswerSlackMs;
}

QString answerLine(NorVaneStatus status, const QList<QJsonObject>& objects)
{
    QJsonArray list;
    for (const QJsonObject& object : objects)
        list.append(object);
    const QJsonObject line{{QStringLiteral("status"), static_cast<int>(status)},
                           {QStringLiteral("objects"), list}};
    return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

// Sends the requests and waits for their answers; the run's exit code.
int ask(HostContext& context, Ambrel::IKNorvaneHandler* handler, GetOptions& options)
{
    QObject receiver;
    int answers = 0;
    options.request.receiver = &receiver;
    options.request.callback = [&](NorVaneStatus status, const QList<QJsonObject>& objects) {
        context.out() << answerLine(status, objects) << Qt::endl;
        ++answers;
        hostevents::recheck();
    };
    for (int i = 0; i < options.repeat; ++i) {
        if (!handler->getNorVaneConfigAsyncV2(options.request)) {
            context.err() << "the request was refused (edition without operations content)" << Qt::endl;
            return 1;
        }
    }
    const int boundMs = answerBoundMs(options);
    if (hostevents::waitFor([&] { return answers >= options.repeat; }, boundMs))
        return 0;
    context.err() << answers << " of " << options.repeat << " answers within " << boundMs << " ms"
                  << Qt::endl;
    return 1;
}

int play(HostContext& context, GetOptions& options)
{
    if (context.parser.isSet(kRetryDelayOption))
        platform::tuning::norvaneRetryDelayMs().set(options.retryDelayMs);
    Ambrel::IKNorvaneHandler* handler =
        context.startServer(options.server) ? context.norvaneHandler() : nullptr;
    if (!handler)
        return 2;
    return ask(context, handler, options);
}

const HostCommand getCommand("get", "request CODE's configurations through the Norvane handler",
                             {kServerOption, kTimeoutOption, kNoCacheOption, kNoRetryOption, filterOption(),
                              extraOption(), repeatOption(), kRetryDelayOption, kWaitOption},
                             [](HostContext& context) { return context.readThenPlay(&readOptions, &play); });

} // namespace
