// ambrel-host get CODE: one request (or --repeat N identical ones at once) through the module's Norvane
// handler; one JSON line per answer. Without --server the local configuration server runs in process on
// the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostoptions.h"

#include "norvaneserverchoice.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"
#include "tuning/moduleknobs.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

namespace {

// What the network plug-in and the client use when nothing shorter is set.
constexpr int kDefaultAttemptMs = 30000;
constexpr int kDefaultRetryDelayMs = 30000;
constexpr int kAttemptsWithRetry = 4;
constexpr int kAnswerSlackMs = 5000;

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption
    kTimeoutOption(QStringLiteral("timeout"),
                   QStringLiteral("get: timeout of each attempt in ms (0: the plug-in's)."),
                   QStringLiteral("MS"), QStringLiteral("0"));
const QCommandLineOption kNoCacheOption(QStringLiteral("no-cache"), QStringLiteral("get: skip the cache."));
const QCommandLineOption kNoRetryOption(QStringLiteral("no-retry"),
                                        QStringLiteral("get: do not retry a failure."));
const QCommandLineOption kFilterOption(QStringLiteral("filter"),
                                       QStringLiteral("get: a filter entry (repeatable)."),
                                       QStringLiteral("k=v"));
const QCommandLineOption kExtraOption(QStringLiteral("extra"),
                                      QStringLiteral("get: an extra body field (repeatable)."),
                                      QStringLiteral("k=v"));
const QCommandLineOption kRepeatOption(QStringLiteral("repeat"),
                                       QStringLiteral("get: send N identical requests at once."),
                                       QStringLiteral("N"), QStringLiteral("1"));
const QCommandLineOption
    kRetryDelayOption(QStringLiteral("retry-delay"),
                      QStringLiteral("get (debugging): retry delay in ms instead of 30000."),
                      QStringLiteral("MS"));
const QCommandLineOption
    kWaitOption(QStringLiteral("wait"),
                QStringLiteral("get: give up after MS ms (default: the longest the attempts, their retry "
                               "delays and a slack can take)."),
                QStringLiteral("MS"));

int runGet(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        context.err() << "usage: ambrel-host get CODE [options] (see --help)" << Qt::endl;
        return 2;
    }
    NorVaneRequestInfo request;
    request.code = context.arguments.first();
    request.noCache = parser.isSet(kNoCacheOption);
    request.needRetry = !parser.isSet(kNoRetryOption);
    QString bad;
    if (!parseEntries(parser.values(kFilterOption), &request.filter, &bad) ||
        !parseEntries(parser.values(kExtraOption), &request.extra, &bad)) {
        context.err() << "expected k=v, got: " << bad << Qt::endl;
        return 2;
    }
    int repeat = 1;
    int retryDelay = kDefaultRetryDelayMs;
    int waitMs = 0;
    if (!wholeNumber(parser.value(kTimeoutOption), 0, &request.timeout) ||
        !wholeNumber(parser.value(kRepeatOption), 1, &repeat) ||
        (parser.isSet(kRetryDelayOption) && !wholeNumber(parser.value(kRetryDelayOption), 1, &retryDelay)) ||
        (parser.isSet(kWaitOption) && !wholeNumber(parser.value(kWaitOption), 1, &waitMs))) {
        context.err() << "--timeout, --repeat, --retry-delay and --wait take whole numbers (--repeat and "
                         "--wait at least 1)"
                      << Qt::endl;
        return 2;
    }
    if (parser.isSet(kRetryDelayOption))
        platform::tuning::norvaneRetryDelayMs().set(retryDelay);

    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;

    Ambrel::IKHandlerGetter* getter = context.handlerGetter();
    Ambrel::IKNorvaneHandler* handler = getter ? getter->getNorvaneHandler() : nullptr;
    if (!handler) {
        context.err() << "the module gave no Norvane handler" << Qt::endl;
        return 2;
    }

    QObject receiver;
    int answers = 0;
    QEventLoop loop;
    request.receiver = &receiver;
    request.callback = [&](NorVaneStatus status, const QList<QJsonObject>& objects) {
        QJsonArray list;
        for (const QJsonObject& object : objects)
            list.append(object);
        const QJsonObject line{{QStringLiteral("status"), static_cast<int>(status)},
                               {QStringLiteral("objects"), list}};
        context.out() << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) << Qt::endl;
        if (++answers == repeat)
            loop.quit();
    };
    for (int i = 0; i < repeat; ++i) {
        if (!handler->getNorVaneConfigAsyncV2(request)) {
            context.err() << "the request was refused (edition without operations content)" << Qt::endl;
            return 1;
        }
    }

    // Every attempt ends by its timeout at the latest; retries wait their delay in between.
    const int attempts = request.needRetry ? kAttemptsWithRetry : 1;
    const int attemptMs = request.timeout > 0 ? request.timeout : kDefaultAttemptMs;
    const int boundMs =
        waitMs > 0 ? waitMs : attempts * attemptMs + (attempts - 1) * retryDelay + kAnswerSlackMs;
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    if (answers < repeat)
        loop.exec();
    if (answers < repeat) {
        context.err() << answers << " of " << repeat << " answers within " << boundMs << " ms" << Qt::endl;
        return 1;
    }
    return 0;
}

const HostCommand getCommand("get", "request CODE's configurations through the Norvane handler",
                             {kServerOption, kTimeoutOption, kNoCacheOption, kNoRetryOption, kFilterOption,
                              kExtraOption, kRepeatOption, kRetryDelayOption, kWaitOption},
                             &runGet);

} // namespace
