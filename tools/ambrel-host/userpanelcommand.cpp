// ambrel-host userpanel [--function ID] [--nick NAME] [--server URL] [--screenshot FILE]: signs a demo
// user in, opens the title bar's user information panel as a hover would, waits for its configuration
// and prints one JSON line of what the panel shows. Without --server the local configuration server runs
// in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "norvaneserverchoice.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/platformstate.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMetaType>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

const char kDefaultFunction[] = "splitcolumns";
const char kDefaultNick[] = "Demo User";
const char kDemoUser[] = "demo-user-1";
const char kPanelType[] = "KUserInfoPanel*";
const char kSpyName[] = "qtspyName";
constexpr int kAnswerTimeoutMs = 8000;
const QColor kBackdrop(0xF3, 0xF4, 0xF7);
const QColor kAvatarColor(0x3D, 0x7B, 0xF7);

const QCommandLineOption
    kFunctionOption(QStringLiteral("function"),
                    QStringLiteral("userpanel: the host function id (default splitcolumns)."),
                    QStringLiteral("ID"), QLatin1String(kDefaultFunction));
const QCommandLineOption kNickOption(QStringLiteral("nick"),
                                     QStringLiteral("userpanel: the demo user's nick name."),
                                     QStringLiteral("NAME"), QLatin1String(kDefaultNick));
const QCommandLineOption
    kLanguageOption(QStringLiteral("language"),
                    QStringLiteral("userpanel: the suite's interface language (default zh_CN)."),
                    QStringLiteral("LANG"));
const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption
    kScreenshotOption(QStringLiteral("screenshot"),
                      QStringLiteral("userpanel: save the panel as the user sees it as a PNG."),
                      QStringLiteral("FILE"));

// A plain round-able picture for the demo account.
QString writeDemoAvatar()
{
    const QString path = QDir::temp().filePath(QStringLiteral("ambrel-host-demo-avatar.png"));
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(kAvatarColor);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(22, 12, 20, 20));
    painter.drawEllipse(QRectF(12, 36, 40, 36));
    painter.end();
    image.save(path, "PNG");
    return path;
}

QWidget* childBySpyName(QWidget* root, const char* name)
{
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (child->property(kSpyName).toString() == QLatin1String(name))
            return child;
    }
    return nullptr;
}

QString labelText(QWidget* root, const char* name)
{
    auto* label = qobject_cast<QLabel*>(childBySpyName(root, name));
    return label ? label->text() : QString();
}

int runUserPanel(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (!context.arguments.isEmpty()) {
        context.err()
            << "usage: ambrel-host userpanel [--function ID] [--nick NAME] [--language LANG] [--server URL] "
               "[--screenshot FILE]"
            << Qt::endl;
        return 2;
    }
    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    KCoreApplication* app = KCoreApplication::instance();
    rimdol::KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr;
    if (!account) {
        context.err() << "the host has no account service" << Qt::endl;
        return 2;
    }
    if (parser.isSet(kLanguageOption))
        platform::testing::setLanguage(parser.value(kLanguageOption));
    account->signIn(QLatin1String(kDemoUser), parser.value(kNickOption), false, writeDemoAvatar());
    context.initModule();

    // The panel's class lives in the module; the host finds it by its registered name.
    const int type = QMetaType::type(kPanelType);
    const QMetaObject* meta = type ? QMetaType::metaObjectForType(type) : nullptr;
    QWidget owner;
    owner.setGeometry(0, 0, 1280, 800);
    QObject* created = meta ? meta->newInstance(Q_ARG(QWidget*, nullptr), Q_ARG(QWidget*, &owner)) : nullptr;
    std::unique_ptr<QWidget> panel(qobject_cast<QWidget*>(created));
    if (!panel) {
        context.err() << "the module gave no user information panel" << Qt::endl;
        return 2;
    }
    QEventLoop loop;
    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(panel.get(), SIGNAL(configurationApplied()), &loop, SLOT(quit()));
    QObject::connect(panel.get(), SIGNAL(configurationApplied()), &timeout, SLOT(stop()));
    timeout.start(kAnswerTimeoutMs);
    QMetaObject::invokeMethod(panel.get(), "showForFunction", Q_ARG(QString, parser.value(kFunctionOption)));
    QMetaObject::invokeMethod(panel.get(), "popupAt", Q_ARG(QPoint, QPoint(900, 40)));
    loop.exec();

    QJsonArray icons;
    if (QWidget* sku = panel->findChild<QWidget*>(QStringLiteral("SKUcontainer"))) {
        for (QAbstractButton* icon : sku->findChildren<QAbstractButton*>())
            icons.append(icon->toolTip());
    }
    QWidget* retryLabel = childBySpyName(panel.get(), "KUserInfoPanel_lblException");
    auto* upgrade = qobject_cast<QAbstractButton*>(childBySpyName(panel.get(), "KUserInfoPanel_btnUpgrade"));
    const QJsonObject line{
        {QStringLiteral("name"), labelText(panel.get(), "KUserInfoWidget_nameInfo")},
        {QStringLiteral("extendText"), labelText(panel.get(), "KUserInfoPanel_lblExtendText")},
        {QStringLiteral("expireText"), labelText(panel.get(), "KUserInfoPanel_lblExpire")},
        {QStringLiteral("upgradeText"), upgrade && !upgrade->isHidden() ? upgrade->text() : QString()},
        {QStringLiteral("icons"), icons},
        {QStringLiteral("membershipText"), labelText(panel.get(), "KUserInfoWidget_lbluserVipInfo")},
        {QStringLiteral("retry"),
         retryLabel && retryLabel->parentWidget() && !retryLabel->parentWidget()->isHidden()},
    };
    context.out() << QJsonDocument(line).toJson(QJsonDocument::Compact) << Qt::endl;

    if (parser.isSet(kScreenshotOption)) {
        const QString file = parser.value(kScreenshotOption);
        QCoreApplication::processEvents(); // the panel fits itself to its content when it paints
        QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(kBackdrop);
        panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        if (!image.save(file, "PNG"))
            context.err() << "cannot write " << file << Qt::endl;
    }
    if (timedOut) {
        context.err() << "the panel got no answer within " << kAnswerTimeoutMs << " ms" << Qt::endl;
        return 1;
    }
    return 0;
}

const HostCommand
    userPanelCommand("userpanel", "sign a demo user in, open the user information panel, print what it shows",
                     {kFunctionOption, kNickOption, kLanguageOption, kServerOption, kScreenshotOption},
                     &runUserPanel);

} // namespace
