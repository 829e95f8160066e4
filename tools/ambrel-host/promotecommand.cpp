// ambrel-host promote CODE: a host feature's operation request through the promotion handler, from a host
// window: showDialog, or createWidget with --widget. One JSON line per result; exit 0 only when exactly one
// result came (after the first the host waits until nothing the run asked for can answer any more). --act
// and --screenshot play and save the tip or dialog that comes up (see TipPlay). Without --server the local
// configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostoptions.h"
#include "jsonline.h"
#include "promotionrequest.h"

#include "ambrel/ikpromotionhandler.h"

namespace {

// The same meaning as the show command's option of this name: one parser holds both.
constexpr int kDefaultType = 2; // a "widget" tip
const char kDefaultFunc[] = "promotion_common";

const QCommandLineOption
    kFuncOption(QStringLiteral("func"),
                QStringLiteral("promote: id of the asking host function (default promotion_common)."),
                QStringLiteral("ID"));
const QCommandLineOption
    kTypeOption(QStringLiteral("type"),
                QStringLiteral("promote: the request's tip type (-1 none, 0 toast, 1 dialog, "
                               "2 widget, 3 popup, 4 text link; default 2)."),
                QStringLiteral("N"));
const QCommandLineOption kWidgetOption(QStringLiteral("widget"),
                                       QStringLiteral("promote: create an operation widget instead."));

struct PromoteOptions
{
    QString code;
    QString func = QString::fromLatin1(kDefaultFunc);
    int type = kDefaultType;
    bool widget = false;
    PromotionRequest request;
};

bool readOptions(const HostContext& context, PromoteOptions* options, QString* error)
{
    const QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        *error = QStringLiteral("usage: ambrel-host promote CODE [options] (see --help)");
        return false;
    }
    if (!optionalNumber(parser, kTypeOption, -1, &options->type)) {
        *error = QStringLiteral("--timeout, --wait and --type take whole numbers");
        return false;
    }
    if (!options->request.read(parser, error))
        return false;
    options->code = context.arguments.first();
    if (parser.isSet(kFuncOption))
        options->func = parser.value(kFuncOption);
    options->widget = parser.isSet(kWidgetOption);
    return true;
}

// Prints what the module answers and counts the answers; a delivered widget is placed in the host window.
class HostFeature : public QObject
{
public:
    HostFeature(QTextStream& out, TipPlay& play)
        : m_out(out)
        , m_play(play)
    {}

    void onDialog(const qlx::promotion::ShowDialogResult& result)
    {
        print({{QStringLiteral("result"), result.result},
               {QStringLiteral("errorCode"), result.errorCode},
               {QStringLiteral("message"), result.message}});
    }

    void onWidget(const qlx::promotion::CreateWidgetResult& result)
    {
        if (result.widget)
            m_play.deliver(result.widget);
        const QJsonValue widget =
            result.widget ? QJsonValue(QString::fromLatin1(result.widget->metaObject()->className()))
                          : QJsonValue(QJsonValue::Null);
        print({{QStringLiteral("widget"), widget},
               {QStringLiteral("errorCode"), result.errorCode},
               {QStringLiteral("message"), result.message}});
    }

private:
    void print(const QList<QPair<QString, QJsonValue>>& fields)
    {
        m_out << jsonline::line(fields) << Qt::endl;
        m_play.answered();
    }

    QTextStream& m_out;
    TipPlay& m_play;
};

bool request(Ambrel::IKPromotionHandler* handler, const PromoteOptions& options, TipPlay& play,
             HostFeature& host)
{
    ophelper::OpParam param;
    param.funcId = options.func;
    param.position = options.request.position;
    param.pluginName = options.request.plugin.name;
    param.src = QStringLiteral("ambrel-host");
    param.key = options.code;
    param.tipType = options.type;
    param.parent = play.window();
    if (options.widget)
        return handler->createWidget(param, {&host, &HostFeature::onWidget});
    return handler->showDialog(param, {&host, &HostFeature::onDialog});
}

int play(HostContext& context, PromoteOptions& options)
{
    Ambrel::IKPromotionHandler* handler = options.request.setUp(context);
    if (!handler)
        return 2;
    TipPlay play(context.err(), PromotionRequest::windowSize(), options.request.play);
    HostFeature host(context.out(), play);
    const bool accepted = request(handler, options, play, host);
    context.err() << (options.widget ? "createWidget" : "showDialog") << " returned "
                  << (accepted ? "true" : "false") << Qt::endl;
    return play.run(QStringLiteral("results"));
}

const HostCommand promoteCommand(
    "promote", "show CODE's operation dialog (or create its widget) for a host feature",
    PromotionRequest::options() + QList<QCommandLineOption>{kFuncOption, kTypeOption, kWidgetOption},
    [](HostContext& context) { return context.readThenPlay(&readOptions, &play); });

} // namespace
