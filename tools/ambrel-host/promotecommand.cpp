// ambrel-host promote CODE: a host feature's operation request through the promotion handler, from a host
// window: showDialog, or createWidget with --widget. One JSON line per result; exit 0 only when exactly one
// result came (after the first the host waits until nothing the run asked for can answer any more). Without
// --server the local configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"

#include "norvaneserverchoice.h"
#include "operationplay.h"
#include "pluginchoice.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/ikpromotionhandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// The same meanings and defaults as the show command's options of these names: one parser holds both.
constexpr int kDefaultType = 2; // a "widget" tip
constexpr int kDefaultTimeoutMs = 5000;
// After the first result the run goes quiet (nothing it asked for can answer any more) long before this.
constexpr int kDefaultWaitMs = 5000;
const char kDefaultFunc[] = "promotion_common";
// How often the host looks for the operation window to play --act on.
constexpr int kActPollMs = 20;
// How long an operation window is on screen before --screenshot takes it: its corner marks come after
// 300 ms and its picture from the local server.
constexpr int kScreenshotSettleMs = 700;
// Where a delivered widget sits in the host window, as a host would place it in its layout.
constexpr int kWidgetMargin = 12;

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption
    kFuncOption(QStringLiteral("func"),
                QStringLiteral("promote: id of the asking host function (default promotion_common)."),
                QStringLiteral("ID"));
const QCommandLineOption kPositionOption(QStringLiteral("position"),
                                         QStringLiteral("promote: position within the function."),
                                         QStringLiteral("P"));
const QCommandLineOption
    kTypeOption(QStringLiteral("type"),
                QStringLiteral("promote: the request's tip type (-1 none, 0 toast, 1 dialog, "
                               "2 widget, 3 popup, 4 text link; default 2)."),
                QStringLiteral("N"), QString::number(kDefaultType));
const QCommandLineOption
    kTimeoutOption(QStringLiteral("timeout"),
                   QStringLiteral("promote: how long to wait for the first result in ms (default 5000)."),
                   QStringLiteral("MS"), QString::number(kDefaultTimeoutMs));
const QCommandLineOption kWidgetOption(QStringLiteral("widget"),
                                       QStringLiteral("promote: create an operation widget instead."));
const QCommandLineOption kActOption(QStringLiteral("act"),
                                    QStringLiteral("promote: once a dialog or widget exists, \"close\" "
                                                   "closes the host window, \"shot\" takes the "
                                                   "--screenshot, anything else clicks the "
                                                   "button with that text (repeatable, in order)."),
                                    QStringLiteral("PLAY"));
const QCommandLineOption kScreenshotOption(
    QStringLiteral("screenshot"),
    QStringLiteral("promote: save the operation's window, or the host window with the widget, as a PNG once "
                   "it is on screen (before any --act, or at --act shot); exit 1 when none could be saved."),
    QStringLiteral("FILE"));
const QCommandLineOption
    kWaitOption(QStringLiteral("wait"),
                QStringLiteral("promote: after the first result, how long to wait at the most until nothing "
                               "the run asked for can answer any more, in ms (default 5000)."),
                QStringLiteral("MS"), QString::number(kDefaultWaitMs));

// Prints what the module answers and counts the answers; a delivered widget is placed in the host window.
class HostFeature : public QObject
{
public:
    HostFeature(QTextStream& out, QWidget* window)
        : m_out(out)
        , m_window(window)
    {}

    void onDialog(const qlx::promotion::ShowDialogResult& result)
    {
        print(QStringLiteral("{\"result\": %1, \"errorCode\": %2, \"message\": %3}")
                  .arg(result.result)
                  .arg(result.errorCode)
                  .arg(jsonText(result.message)));
    }

    void onWidget(const qlx::promotion::CreateWidgetResult& result)
    {
        if (result.widget) {
            delivered = result.widget;
            place(result.widget);
        }
        const QString widget = result.widget
                                   ? jsonText(QString::fromLatin1(result.widget->metaObject()->className()))
                                   : QStringLiteral("null");
        print(QStringLiteral("{\"widget\": %1, \"errorCode\": %2, \"message\": %3}")
                  .arg(widget)
                  .arg(result.errorCode)
                  .arg(jsonText(result.message)));
    }

    int answers = 0;
    QPointer<QWidget> delivered;

private:
    // The fields in the order a reader expects them, values written as JSON.
    static QString jsonText(const QString& text)
    {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

    void print(const QString& line)
    {
        ++answers;
        m_out << line << Qt::endl;
    }

    void place(QWidget* widget)
    {
        if (!m_window)
            return;
        if (!widget->parentWidget())
            widget->setParent(m_window);
        widget->adjustSize();
        widget->move(kWidgetMargin, kWidgetMargin);
        widget->show();
    }

    QTextStream& m_out;
    QPointer<QWidget> m_window;
};

// Saves the first operation window that comes on screen, once it has settled; with a "shot" act in the
// play, the window as it is at that act.
class OperationScreenshot : public QObject
{
public:
    OperationScreenshot(const QString& file, const OperationPlay& play, QTextStream& err)
        : m_file(file)
        , m_play(play)
        , m_err(err)
        , m_waitsForCue(play.hasShotAct())
    {
        connect(&m_timer, &QTimer::timeout, this, &OperationScreenshot::step);
        if (!file.isEmpty() && !m_waitsForCue)
            m_timer.start(kActPollMs);
    }

    bool pending() const { return !m_file.isEmpty() && !m_taken && (!m_waitsForCue || m_cued); }
    // Why a requested screenshot was not saved; empty when it was, or none was asked for.
    QString failure() const
    {
        if (m_file.isEmpty() || m_saved)
            return QString();
        if (m_taken)
            return QStringLiteral("cannot write ") + m_file;
        if (m_waitsForCue && !m_cued)
            return QStringLiteral("the play never reached its shot act");
        return QStringLiteral("no operation window or widget came on screen to save");
    }
    void cue()
    {
        if (m_file.isEmpty() || m_cued)
            return;
        m_cued = true;
        m_seen.invalidate();
        m_timer.start(kActPollMs);
    }

private:
    void step()
    {
        QWidget* shown = nullptr;
        for (QWidget* window : m_play.operationWindows()) {
            if (window->isVisible()) {
                shown = window;
                break;
            }
        }
        if (!shown) {
            m_seen.invalidate();
            return;
        }
        if (!m_seen.isValid())
            m_seen.start();
        if (m_seen.elapsed() < kScreenshotSettleMs)
            return;
        m_timer.stop();
        m_taken = true;
        // A widget is saved in the window that holds it, as the user sees it.
        QWidget* saved = shown->window();
        m_saved = saved->grab().save(m_file, "PNG");
        if (m_saved)
            m_err << "screenshot of " << shown->metaObject()->className()
                  << (saved != shown ? " in its host window" : "") << " saved to " << m_file << Qt::endl;
    }

    QString m_file;
    const OperationPlay& m_play;
    QTextStream& m_err;
    QTimer m_timer;
    QElapsedTimer m_seen;
    bool m_waitsForCue = false;
    bool m_cued = false;
    bool m_taken = false;
    bool m_saved = false;
};

// Other commands register options of the same names with their own defaults, so an unset option takes
// this command's default.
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

int runPromote(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (context.arguments.size() != 1) {
        context.err() << "usage: ambrel-host promote CODE [options] (see --help)" << Qt::endl;
        return 2;
    }
    int timeoutMs = 0;
    int waitMs = 0;
    int tipType = 0;
    if (!number(parser, kTimeoutOption, kDefaultTimeoutMs, 0, &timeoutMs) ||
        !number(parser, kWaitOption, kDefaultWaitMs, 0, &waitMs) ||
        !number(parser, kTypeOption, kDefaultType, -1, &tipType)) {
        context.err() << "--timeout, --wait and --type take whole numbers" << Qt::endl;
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
    Ambrel::IKHandlerGetter* getter = context.handlerGetter();
    Ambrel::IKPromotionHandler* handler = getter ? getter->getPromotionHandler() : nullptr;
    if (!handler) {
        context.err() << "the module gave no promotion handler" << Qt::endl;
        return 2;
    }

    const QList<QWidget*> existing = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(existing.cbegin(), existing.cend());
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("ambrel-host"));
    window->resize(800, 600);
    window->show();

    ophelper::OpParam param;
    param.funcId = parser.isSet(kFuncOption) ? parser.value(kFuncOption) : QString::fromLatin1(kDefaultFunc);
    param.position = parser.value(kPositionOption);
    param.pluginName = plugin.name;
    param.src = QStringLiteral("ambrel-host");
    param.key = context.arguments.first();
    param.tipType = tipType;
    param.parent = window.get();

    HostFeature host(context.out(), window.get());
    OperationPlay play(parser.values(kActOption), window, before, &host.delivered);
    OperationScreenshot screenshot(parser.value(kScreenshotOption), play, context.err());
    play.setHold([&screenshot] { return screenshot.pending(); });
    play.setCue([&screenshot] { screenshot.cue(); });
    const bool widget = parser.isSet(kWidgetOption);
    const bool accepted = widget ? handler->createWidget(param, {&host, &HostFeature::onWidget})
                                 : handler->showDialog(param, {&host, &HostFeature::onDialog});
    context.err() << (widget ? "createWidget" : "showDialog") << " returned " << (accepted ? "true" : "false")
                  << Qt::endl;

    play.runUntilAnswered(host.answers, timeoutMs, waitMs,
                          [&] { return screenshot.pending() && play.hasWindows(); });
    if (host.answers != 1) {
        context.err() << host.answers << " results (exactly one expected)" << Qt::endl;
        return 1;
    }
    if (const QString failure = screenshot.failure(); !failure.isEmpty()) {
        context.err() << "--screenshot: " << failure << Qt::endl;
        return 1;
    }
    return 0;
}

const HostCommand promoteCommand("promote",
                                 "show CODE's operation dialog (or create its widget) for a host feature",
                                 {kServerOption, kFuncOption, kPositionOption, PluginChoice::pluginOption(),
                                  PluginChoice::pluginDirOption(), kTypeOption, kWidgetOption, kActOption,
                                  kTimeoutOption, kWaitOption, kScreenshotOption},
                                 &runPromote);

} // namespace
