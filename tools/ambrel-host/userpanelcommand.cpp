// ambrel-host userpanel [--function ID] [--nick NAME] [--server URL] [--screenshot FILE]: signs a demo
// user in, opens the title bar's user information panel as a hover would, waits for its configuration
// and prints one JSON line of what the panel shows. Without --server the local configuration server runs
// in process on the bundled fixtures.

#include "demoaccount.h"
#include "hostcommand.h"
#include "hostcontext.h"
#include "hostevents.h"
#include "hostshot.h"
#include "norvaneserverchoice.h"
#include "signalseen.h"
#include "widgetnames.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/platformstate.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMetaType>
#include <QWidget>

#include <memory>

namespace {

using widgetnames::namedChild;

const char kDefaultFunction[] = "splitcolumns";
const char kDefaultNick[] = "Demo User";
const char kDemoUser[] = "demo-user-1";
const char kPanelType[] = "KUserInfoPanel*";
constexpr int kAnswerTimeoutMs = 8000;
const QColor kBackdrop(0xF3, 0xF4, 0xF7);
const QColor kAvatarColor(0x3D, 0x7B, 0xF7);
const QRect kOwnerGeometry(0, 0, 1280, 800);
const QPoint kPopupAt(900, 40);

const QCommandLineOption
    kFunctionOption(QStringLiteral("function"),
                    QStringLiteral("userpanel, titlebar: the host function id (default splitcolumns)."),
                    QStringLiteral("ID"));
const QCommandLineOption
    kNickOption(QStringLiteral("nick"),
                QStringLiteral("userpanel: the demo user's nick name (default Demo User)."),
                QStringLiteral("NAME"));
const QCommandLineOption
    kLanguageOption(QStringLiteral("language"),
                    QStringLiteral("userpanel: the suite's interface language (default zh_CN)."),
                    QStringLiteral("LANG"));
const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption
    kScreenshotOption(QStringLiteral("screenshot"),
                      QStringLiteral("userpanel: save the panel as the user sees it as a PNG."),
                      QStringLiteral("FILE"));

struct UserPanelOptions
{
    QString function = QString::fromLatin1(kDefaultFunction);
    QString nick = QString::fromLatin1(kDefaultNick);
    QString language;
    QString server;
    QString screenshot;
};

bool readOptions(const HostContext& context, UserPanelOptions* options, QString* error)
{
    const QCommandLineParser& parser = context.parser;
    if (!context.arguments.isEmpty()) {
        *error =
            QStringLiteral("usage: ambrel-host userpanel [--function ID] [--nick NAME] [--language LANG] "
                           "[--server URL] [--screenshot FILE]");
        return false;
    }
    if (parser.isSet(kFunctionOption))
        options->function = parser.value(kFunctionOption);
    if (parser.isSet(kNickOption))
        options->nick = parser.value(kNickOption);
    options->language = parser.value(kLanguageOption);
    options->server = parser.value(kServerOption);
    options->screenshot = parser.value(kScreenshotOption);
    return true;
}

QString labelText(QWidget* root, const char* name)
{
    auto* label = namedChild<QLabel>(root, name);
    return label ? label->text() : QString();
}

// The panel's class lives in the module; the host finds it by its registered name.
std::unique_ptr<QWidget> makePanel(QWidget* owner)
{
    const int type = QMetaType::type(kPanelType);
    const QMetaObject* meta = type ? QMetaType::metaObjectForType(type) : nullptr;
    QObject* created = meta ? meta->newInstance(Q_ARG(QWidget*, nullptr), Q_ARG(QWidget*, owner)) : nullptr;
    return std::unique_ptr<QWidget>(qobject_cast<QWidget*>(created));
}

QJsonObject shown(QWidget* panel)
{
    QJsonArray icons;
    if (QWidget* sku = panel->findChild<QWidget*>(QStringLiteral("SKUcontainer"))) {
        for (QAbstractButton* icon : sku->findChildren<QAbstractButton*>())
            icons.append(icon->toolTip());
    }
    QWidget* retryLabel = namedChild(panel, QStringLiteral("KUserInfoPanel_lblException"));
    auto* upgrade = namedChild<QAbstractButton>(panel, "KUserInfoPanel_btnUpgrade");
    return {
        {QStringLiteral("name"), labelText(panel, "KUserInfoWidget_nameInfo")},
        {QStringLiteral("extendText"), labelText(panel, "KUserInfoPanel_lblExtendText")},
        {QStringLiteral("expireText"), labelText(panel, "KUserInfoPanel_lblExpire")},
        {QStringLiteral("upgradeText"), upgrade && !upgrade->isHidden() ? upgrade->text() : QString()},
        {QStringLiteral("icons"), icons},
        {QStringLiteral("membershipText"), labelText(panel, "KUserInfoWidget_lbluserVipInfo")},
        {QStringLiteral("retry"),
         retryLabel && retryLabel->parentWidget() && !retryLabel->parentWidget()->isHidden()},
    };
}

// The panel as the user sees it, on the title bar's backdrop.
void saveScreenshot(QWidget* panel, const QString& file, QTextStream& err)
{
    QCoreApplication::processEvents(); // the panel fits itself to its content when it paints
    QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackdrop);
    panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    hostshot::save(image, file, err);
}

int showPanel(HostContext& context, const UserPanelOptions& options)
{
    QWidget owner;
    owner.setGeometry(kOwnerGeometry);
    std::unique_ptr<QWidget> panel = makePanel(&owner);
    if (!panel) {
        context.err() << "the module gave no user information panel" << Qt::endl;
        return 2;
    }
    const SignalSeen applied(panel.get(), SIGNAL(configurationApplied()));
    QMetaObject::invokeMethod(panel.get(), "showForFunction", Q_ARG(QString, options.function));
    QMetaObject::invokeMethod(panel.get(), "popupAt", Q_ARG(QPoint, kPopupAt));
    hostevents::waitFor([&] { return applied.seen(); }, kAnswerTimeoutMs);
    context.out() << QJsonDocument(shown(panel.get())).toJson(QJsonDocument::Compact) << Qt::endl;
    if (!options.screenshot.isEmpty())
        saveScreenshot(panel.get(), options.screenshot, context.err());
    if (!applied.seen()) {
        context.err() << "the panel got no answer within " << kAnswerTimeoutMs << " ms" << Qt::endl;
        return 1;
    }
    return 0;
}

int play(HostContext& context, UserPanelOptions& options)
{
    rimdol::KAccountSdkProxy* account =
        context.startServer(options.server) ? context.accountService() : nullptr;
    if (!account)
        return 2;
    if (!options.language.isEmpty())
        platform::testing::setLanguage(options.language);
    account->signIn(QLatin1String(kDemoUser), options.nick, false,
                    demoaccount::avatar(QStringLiteral("demo-avatar"), kAvatarColor));
    context.initModule();
    return showPanel(context, options);
}

const HostCommand
    userPanelCommand("userpanel", "sign a demo user in, open the user information panel, print what it shows",
                     {kFunctionOption, kNickOption, kLanguageOption, kServerOption, kScreenshotOption},
                     [](HostContext& context) { return context.readThenPlay(&readOptions, &play); });

} // namespace
