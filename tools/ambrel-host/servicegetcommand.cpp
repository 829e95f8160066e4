// ambrel-host service-get CODES: asks the newer Norvane service (asynchronously, or through GetConfig
// with --sync) and prints one JSON line per answer {"status", "origin", "items": {code: object}}.
// Without --server the local configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostoptions.h"
#include "norvaneserverchoice.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"
#include "ambrel/iknorvaneservice.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

// Every attempt ends by the service's timeout; a server may ask for up to three retries.
constexpr int kAnswerBoundMs = 60000;

// A reference to the option that NorvaneServerChoice hands out; the show command lists it too, so
// --server has one spelling and one help text for both.
const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kFilterOption(QStringLiteral("filter"),
                                       QStringLiteral("service-get: a filter entry (repeatable)."),
                                       QStringLiteral("k=v"));
const QCommandLineOption kExtraOption(QStringLiteral("extra"),
                                      QStringLiteral("service-get: an extra body field (repeatable)."),
                                      QStringLiteral("k=v"));
const QCommandLineOption kRepeatOption(QStringLiteral("repeat"),
                                       QStringLiteral("service-get: send N identical requests at once."),
                                       QStringLiteral("N"), QStringLiteral("1"));
const QCommandLineOption
    kSyncOption(QStringLiteral("sync"),
                QStringLiteral("service-get: ask GetConfig (memory and database only)."));

// With status 0, origin net and no items this gives {"status":0,"origin":"net","items":{}}. The
// codes come out sorted by key, not in the order they were asked for.
QString answerLine(int status, const QString& origin, const QMap<QString, QJsonObject>& items)
{
    QJsonObject objects;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        objects.insert(it.key(), it.value());
    // Written by hand to keep the keys in this order.
    const QByteArray quoted = QJsonDocument(QJsonArray{origin}).toJson(QJsonDocument::Compact);
    // QJsonDocument writes no bare string, so the origin was wrapped in an array and mid() strips
    // the brackets: ["net"] has 7 bytes, and the 5 from index 1 are "net" with its quotes. Both
    // texts go into one arg() call, so a %3 inside the origin is not taken for a place marker.
    return QStringLiteral("{\"status\":%1,\"origin\":%2,\"items\":%3}")
        .arg(status)
        .arg(QString::fromUtf8(quoted.mid(1, quoted.size() - 2)),
             QString::fromUtf8(QJsonDocument(objects).toJson(QJsonDocument::Compact)));
}

// Exit codes: 2 for bad arguments or when no service can be reached through the module, 1 for a
// refused, failed or late request, else 0.
int runServiceGet(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        context.err() << "usage: ambrel-host service-get CODE[,CODE...] [options] (see --help)" << Qt::endl;
        return 2;
    }
    // Empty parts are dropped: "a,,b" asks for a and b, and "," leaves no codes at all.
    const QStringList codes = context.arguments.first().split(QLatin1Char(','), Qt::SkipEmptyParts);
    NorvaneServiceParams params;
    QString bad;
    if (!parseEntries(parser.values(kFilterOption), &params.filters, &bad) ||
        !parseEntries(parser.values(kExtraOption), &params.extraParams, &bad)) {
        context.err() << "expected k=v, got: " << bad << Qt::endl;
        return 2;
    }
    bool ok = false;
    // Without the option its declared default "1" is read. Text that is no number clears ok, and 0
    // is refused because the wait below counts up to repeat.
    const int repeat = parser.value(kRepeatOption).toInt(&ok);
    if (!ok || repeat < 1) {
        context.err() << "--repeat takes a whole number of at least 1" << Qt::endl;
        return 2;
    }

    // Stays in scope until the function returns, so what it holds outlasts the requests made
    // below.
    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    // Each link of this chain may be null; all of them end in the one message below.
    Ambrel::IKHandlerGetter* getter = context.handlerGetter();
    Ambrel::IKNorvaneHandler* handler = getter ? getter->getNorvaneHandler() : nullptr;
    IKNorvaneService* service = handler ? handler->GetNorvaneService() : nullptr;
    if (!service) {
        context.err() << "the module gave no Norvane service" << Qt::endl;
        return 2;
    }

    // GetConfig is asked one code at a time with an empty object, so --filter and --extra have no
    // effect on this path. An empty object counts as no answer and is left out of the items.
    if (parser.isSet(kSyncOption)) {
        for (int i = 0; i < repeat; ++i) {
            QMap<QString, QJsonObject> items;
            for (const QString& code : codes) {
                const QJsonObject object = service->GetConfig(code, QJsonObject());
                if (!object.isEmpty())
                    items.insert(code, object);
            }
            // GetConfig says nothing of where an answer came from; -1 when a code had none.
            context.out() << answerLine(items.size() == codes.size() ? 0 : -1, QStringLiteral("get_config"),
                                        items)
                          << Qt::endl;
        }
        // A line with status -1 does not change the exit code here; a caller has to read the line.
        return 0;
    }

    QObject receiver;
    QEventLoop loop;
    int answers = 0;
    int failures = 0;
    // The lambda works on the locals above by reference, so it may run only while this function is
    // on the stack. One callback serves all the repeated requests, hence the counting.
    const NorvaneServiceCallback callback(
        &receiver, [&](int status, const QString& origin, const QMap<QString, QJsonObject>& items) {
            context.out() << answerLine(status, origin, items) << Qt::endl;
            if (status != 0)
                ++failures;
            if (++answers == repeat)
                loop.quit();
        });
    for (int i = 0; i < repeat; ++i) {
        // A refusal ends the command at once, without waiting for requests already sent.
        if (!service->GetConfigAsync(codes, QStringLiteral("ambrel-host"), params, callback)) {
            context.err() << "the request was refused (no codes, or no service address)" << Qt::endl;
            return 1;
        }
    }
    // One bound for the whole batch, counted from after the last request was sent.
    QTimer::singleShot(kAnswerBoundMs, &loop, &QEventLoop::quit);
    // Answers may already have come during GetConfigAsync. A quit() before exec() has no effect,
    // so entering the loop then would wait out the full bound.
    if (answers < repeat)
        loop.exec();
    if (answers < repeat) {
        context.err() << answers << " of " << repeat << " answers within " << kAnswerBoundMs << " ms"
                      << Qt::endl;
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

const HostCommand serviceGetCommand("service-get",
                                    "ask the newer Norvane service for CODES (comma-separated)",
                                    {kServerOption, kFilterOption, kExtraOption, kRepeatOption, kSyncOption},
                                    &runServiceGet);

} // namespace
