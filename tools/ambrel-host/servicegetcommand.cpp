// ambrel-host service-get CODES: asks the newer Norvane service (asynchronously, or through GetConfig
// with --sync) and prints one JSON line per answer {"status", "origin", "items": {code: object}}.
// Without --server the local configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostevents.h"
#include "hostoptions.h"
#include "jsonline.h"
#include "norvaneserverchoice.h"

#include "ambrel/iknorvaneservice.h"

#include <QJsonDocument>

namespace {

// Every attempt ends by the service's timeout; a server may ask for up to three retries.
constexpr int kAnswerBoundMs = 60000;

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption
    kSyncOption(QStringLiteral("sync"),
                QStringLiteral("service-get: ask GetConfig (memory and database only)."));

struct ServiceGetOptions
{
    QStringList codes;
    NorvaneServiceParams params;
    int repeat = 1;
    bool sync = false;
    QString server;
};

bool readOptions(const HostContext& context, ServiceGetOptions* options, QString* error)
{
    const QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        *error = QStringLiteral("usage: ambrel-host service-get CODE[,CODE...] [options] (see --help)");
        return false;
    }
    options->codes = context.arguments.first().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!readFilterAndExtra(parser, &options->params.filters, &options->params.extraParams, error))
        return false;
    if (!optionalNumber(parser, repeatOption(), 1, &options->repeat)) {
        *error = QStringLiteral("--repeat takes a whole number of at least 1");
        return false;
    }
    options->sync = parser.isSet(kSyncOption);
    options->server = parser.value(kServerOption);
    return true;
}

QString answerLine(int status, const QString& origin, const QMap<QString, QJsonObject>& items)
{
    QJsonObject objects;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        objects.insert(it.key(), it.value());
    // Written by hand to keep the keys in this order.
    return QStringLiteral("{\"status\":%1,\"origin\":%2,\"items\":%3}")
        .arg(status)
        .arg(jsonline::quoted(origin),
             QString::fromUtf8(QJsonDocument(objects).toJson(QJsonDocument::Compact)));
}

int askSync(HostContext& context, IKNorvaneService* service, const ServiceGetOptions& options)
{
    for (int i = 0; i < options.repeat; ++i) {
        QMap<QString, QJsonObject> items;
        for (const QString& code : options.codes) {
            const QJsonObject object = service->GetConfig(code, QJsonObject());
            if (!object.isEmpty())
                items.insert(code, object);
        }
        // GetConfig says nothing of where an answer came from; -1 when a code had none.
        context.out() << answerLine(items.size() == options.codes.size() ? 0 : -1,
                                    QStringLiteral("get_config"), items)
                      << Qt::endl;
    }
    return 0;
}

int askAsync(HostContext& context, IKNorvaneService* service, const ServiceGetOptions& options)
{
    QObject receiver;
    int answers = 0;
    int failures = 0;
    const NorvaneServiceCallback callback(
        &receiver, [&](int status, const QString& origin, const QMap<QString, QJsonObject>& items) {
            context.out() << answerLine(status, origin, items) << Qt::endl;
            failures += status != 0;
            ++answers;
            hostevents::recheck();
        });
    for (int i = 0; i < options.repeat; ++i) {
        if (!service->GetConfigAsync(options.codes, QStringLiteral("ambrel-host"), options.params,
                                     callback)) {
            context.err() << "the request was refused (no codes, or no service address)" << Qt::endl;
            return 1;
        }
    }
    if (!hostevents::waitFor([&] { return answers >= options.repeat; }, kAnswerBoundMs)) {
        context.err() << answers << " of " << options.repeat << " answers within " << kAnswerBoundMs << " ms"
                      << Qt::endl;
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

int play(HostContext& context, ServiceGetOptions& options)
{
    if (!context.startServer(options.server))
        return 2;
    IKNorvaneService* service = context.norvaneService();
    if (!service)
        return 2;
    return options.sync ? askSync(context, service, options) : askAsync(context, service, options);
}

const HostCommand
    serviceGetCommand("service-get", "ask the newer Norvane service for CODES (comma-separated)",
                      {kServerOption, filterOption(), extraOption(), repeatOption(), kSyncOption},
                      [](HostContext& context) { return context.readThenPlay(&readOptions, &play); });

} // namespace
