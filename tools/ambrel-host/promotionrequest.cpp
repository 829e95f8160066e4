#include "promotionrequest.h"

#include "hostcontext.h"
#include "hostoptions.h"

#include <QCommandLineParser>

namespace {

constexpr int kDefaultTimeoutMs = 5000;
// After the first answer the run goes quiet (nothing it asked for can answer any more) long before this.
constexpr int kDefaultWaitMs = 5000;

// Function statics: the commands' registrations read them while the program's statics are made.
const QCommandLineOption& positionOption()
{
    static const QCommandLineOption option(QStringLiteral("position"),
                                           QStringLiteral("promote, workflow: position within the function."),
                                           QStringLiteral("P"));
    return option;
}

const QCommandLineOption& timeoutOption()
{
    static const QCommandLineOption option(
        QStringLiteral("timeout"),
        QStringLiteral("promote, workflow: how long to wait for the first answer in ms (default 5000)."),
        QStringLiteral("MS"));
    return option;
}

const QCommandLineOption& waitOption()
{
    static const QCommandLineOption option(
        QStringLiteral("wait"),
        QStringLiteral("promote, workflow: after the first answer, how long to wait at the most until "
                       "nothing the run asked for can answer any more, in ms (default 5000)."),
        QStringLiteral("MS"));
    return option;
}

const QCommandLineOption& screenshotOption()
{
    static const QCommandLineOption option(
        QStringLiteral("screenshot"),
        QStringLiteral("promote, workflow: save the tip's window (a dialog alone, a widget or a tip in the "
                       "host window) as a PNG: at --act shot, else as it was last seen (after the acts, or "
                       "right before the act that ended it); exit 1 when none could be saved."),
        QStringLiteral("FILE"));
    return option;
}

} // namespace

const QSize& PromotionRequest::windowSize()
{
    static const QSize size(800, 600);
    return size;
}

QList<QCommandLineOption> PromotionRequest::options()
{
    return {NorvaneServerChoice::serverOption(),
            positionOption(),
            PluginChoice::pluginOption(),
            PluginChoice::pluginDirOption(),
            TipPlay::actOption(),
            timeoutOption(),
            waitOption(),
            screenshotOption()};
}

bool PromotionRequest::read(const QCommandLineParser& parser, QString* error)
{
    play.firstAnswerMs = kDefaultTimeoutMs;
    play.lingerMs = kDefaultWaitMs;
    if (!optionalNumber(parser, timeoutOption(), 0, &play.firstAnswerMs) ||
        !optionalNumber(parser, waitOption(), 0, &play.lingerMs)) {
        *error = QStringLiteral("--timeout and --wait take whole numbers");
        return false;
    }
    if (!plugin.read(parser, error) || !TipPlay::readActs(parser, &play, error))
        return false;
    position = parser.value(positionOption());
    server = parser.value(NorvaneServerChoice::serverOption());
    play.screenshot = parser.value(screenshotOption());
    play.target = TipScreenshot::TipWindow;
    play.lingerOption = QStringLiteral("--wait");
    return true;
}

Ambrel::IKPromotionHandler* PromotionRequest::setUp(HostContext& context)
{
    if (!context.startServer(server))
        return nullptr;
    plugin.apply();
    return context.promotionHandler();
}
