// ambrel-host titlebar [--function ID] [--server URL] [--dark] [--scale F] [--screenshots DIR]: a host
// window whose title bar carries the Norvane handler's user strip, played through a sign-in, clicks, a
// hover, an account switch and a logout; one JSON line per step. Without --server the local
// configuration server runs in process on the bundled fixtures (pictures included).

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostevents.h"
#include "norvaneserverchoice.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "testing/skintesting.h"
#include "testing/widgettesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

const char kDefaultFunction[] = "splitcolumns";
const char kSpyName[] = "qtspyName";
const char kAvatarSpyName[] = "KTitlebarUserWidget_lblUserAvatar";
const char kUpgradeSpyName[] = "KTitlebarUserWidget_btnVipBuy";
const char kPanelClass[] = "KUserInfoPanel";
constexpr int kStepTimeoutMs = 5000;

const QCommandLineOption
    kFunctionOption(QStringLiteral("function"),
                    QStringLiteral("titlebar: the host function id (default splitcolumns)."),
                    QStringLiteral("ID"), QLatin1String(kDefaultFunction));
const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kDarkOption(QStringLiteral("dark"),
                                     QStringLiteral("titlebar: the suite's dark skin."));
const QCommandLineOption kScaleOption(QStringLiteral("scale"),
                                      QStringLiteral("titlebar: the interface scale factor (default 1)."),
                                      QStringLiteral("F"));
const QCommandLineOption kScreenshotsOption(QStringLiteral("screenshots"),
                                            QStringLiteral("titlebar: save a PNG of the window per step."),
                                            QStringLiteral("DIR"));

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QJsonArray opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url.toString()); }
};

QString drawAvatar(const QString& name, const QColor& color)
{
    const QString path = QDir::temp().filePath(QStringLiteral("ambrel-host-%1.png").arg(name));
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(color);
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

template <typename T> T* bySpyName(QWidget* root, const char* name)
{
    for (T* child : root->findChildren<T*>()) {
        if (child->property(kSpyName).toString() == QLatin1String(name))
            return child;
    }
    return nullptr;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// What a step started (the strip's configuration, its pictures, a repaint) has ended: nothing the run
// asked for is open any more beyond `openBefore`, and what was posted has been delivered.
void settle(int openBefore)
{
    hostevents::waitForQuiet(openBefore, kStepTimeoutMs);
}

class TitlebarPlay
{
public:
    TitlebarPlay(HostContext& context, QWidget* strip, rimdol::KAccountSdkProxy* account,
                 const QString& shots)
        : m_context(context)
        , m_strip(strip)
        , m_account(account)
        , m_shots(shots)
    {
        m_avatar = bySpyName<QAbstractButton>(strip, kAvatarSpyName);
        m_upgrade = bySpyName<QAbstractButton>(strip, kUpgradeSpyName);
        QLayout* layout = strip->layout();
        const int avatarAt = layout ? layout->indexOf(m_avatar) : -1;
        if (avatarAt >= 0 && layout->itemAt(avatarAt + 1))
            m_badge = qobject_cast<QAbstractButton*>(layout->itemAt(avatarAt + 1)->widget());
    }
    bool complete() const { return m_avatar && m_upgrade && m_badge; }
    QAbstractButton* avatar() const { return m_avatar; }
    QAbstractButton* badge() const { return m_badge; }
    QAbstractButton* upgrade() const { return m_upgrade; }

    int operationWidgets() const
    {
        int count = 0;
        QLayout* layout = m_strip->layout();
        for (int i = 0; layout && i < layout->count() && layout->itemAt(i)->widget() != m_avatar; ++i)
            count += layout->itemAt(i)->widget() != nullptr;
        return count;
    }
    QWidget* panel() const
    {
        for (QWidget* child : m_strip->findChildren<QWidget*>()) {
            if (child->inherits(kPanelClass))
                return child;
        }
        return nullptr;
    }
    bool signedIn() const
    {
        return m_badge && !m_badge->isHidden() && m_upgrade && !m_upgrade->isHidden() &&
               operationWidgets() > 0;
    }

    void step(const QString& name, const QJsonArray& opened)
    {
        QWidget* panel = this->panel();
        const bool panelShown = panel && panel->isVisible();
        QLabel* nameLabel = panel ? bySpyName<QLabel>(panel, "KUserInfoWidget_nameInfo") : nullptr;
        const QList<QVariantMap> logins = m_account->loginRequests();
        const QJsonObject line{
            {QStringLiteral("step"), name},
            {QStringLiteral("loggedIn"), m_account->getAccount(QString()) != nullptr},
            {QStringLiteral("avatarText"), m_avatar->text()},
            {QStringLiteral("badge"), !m_badge->isHidden()},
            {QStringLiteral("upgrade"), !m_upgrade->isHidden()},
            {QStringLiteral("operationWidgets"), operationWidgets()},
            {QStringLiteral("panel"), panelShown},
            {QStringLiteral("panelName"), panelShown && nameLabel ? nameLabel->text() : QString()},
            {QStringLiteral("upgradeLink"),
             m_upgrade->property("norvane").toMap().value(QStringLiteral("link")).toString()},
            {QStringLiteral("loginSrc"),
             logins.isEmpty() ? QString() : logins.last().value(QStringLiteral("src")).toString()},
            {QStringLiteral("opened"), opened},
        };
        m_context.out() << QJsonDocument(line).toJson(QJsonDocument::Compact) << Qt::endl;
        if (!m_shots.isEmpty())
            shoot(name, panelShown ? panel : nullptr);
    }

private:
    // A pop-up grabbed on its own and drawn at its place: an X grab without a
    // compositor shows a translucent pop-up's corners black.
    void shoot(const QString& name, QWidget* panel)
    {
        QWidget* window = m_strip->window();
        const QPixmap shown = window->grab();
        // A pop-up reaching below the window (a large scale) is shot whole.
        const QPoint panelAt =
            panel ? panel->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()) : QPoint();
        QRect area(QPoint(), shown.size());
        if (panel)
            area = area.united(
                QRect(panelAt * shown.devicePixelRatio(), panel->size() * shown.devicePixelRatio()));
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(window->palette().color(QPalette::Window));
        {
            QPainter painter(&image);
            painter.drawPixmap(QPoint(), shown);
            if (panel)
                painter.drawPixmap(panelAt, panel->grab());
        }
        const QString file = QDir(m_shots).filePath(name + QStringLiteral(".png"));
        if (!image.save(file, "PNG"))
            m_context.err() << "cannot write " << file << Qt::endl;
    }

    HostContext& m_context;
    QWidget* m_strip;
    rimdol::KAccountSdkProxy* m_account;
    QString m_shots;
    QAbstractButton* m_avatar = nullptr;
    QAbstractButton* m_badge = nullptr;
    QAbstractButton* m_upgrade = nullptr;
};

QWidget* windowButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFixedSize(36, 28);
    return button;
}

int runTitlebar(HostContext& context)
{
    QCommandLineParser& parser = context.parser;
    if (!context.arguments.isEmpty()) {
        context.err() << "usage: ambrel-host titlebar [--function ID] [--server URL] [--dark] [--scale F] "
                         "[--screenshots DIR]"
                      << Qt::endl;
        return 2;
    }
    if (parser.isSet(kScaleOption)) {
        bool ok = false;
        const double scale = parser.value(kScaleOption).toDouble(&ok);
        if (!ok || scale < 0.5 || scale > 4.0) {
            context.err() << "--scale takes a number from 0.5 to 4" << Qt::endl;
            return 2;
        }
        platform::testing::setDpiScaleFactor(scale);
    }
    const QString shots = parser.value(kScreenshotsOption);
    if (!shots.isEmpty() && !QDir().mkpath(shots)) {
        context.err() << "cannot make " << shots << Qt::endl;
        return 2;
    }
    platform::testing::setDarkSkin(parser.isSet(kDarkOption));
    NorvaneServerChoice server;
    if (!server.apply(context, parser.value(kServerOption)))
        return 2;
    KCoreApplication* app = KCoreApplication::instance();
    rimdol::KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr;
    if (!account) {
        context.err() << "the host has no account service" << Qt::endl;
        return 2;
    }
    account->signOut();
    UrlRecorder recorder;
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");

    Ambrel::IKHandlerGetter* getter = context.handlerGetter();
    Ambrel::IKNorvaneHandler* handler = getter ? getter->getNorvaneHandler() : nullptr;
    if (!handler) {
        context.err() << "the module gave no Norvane handler" << Qt::endl;
        return 2;
    }
    const int openBefore = hostevents::openAnswers();

    const bool dark = parser.isSet(kDarkOption);
    if (dark) {
        // The suite's dark palette: a pop-up of the module (the user panel) reads its texts from it.
        QPalette suite = QApplication::palette();
        suite.setColor(QPalette::WindowText, QColor(0xE3, 0xE5, 0xEA));
        suite.setColor(QPalette::Text, QColor(0xE3, 0xE5, 0xEA));
        suite.setColor(QPalette::ButtonText, QColor(0xE3, 0xE5, 0xEA));
        suite.setColor(QPalette::Window, QColor(0x2B, 0x2D, 0x31));
        QApplication::setPalette(suite);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Split columns"));
    window.resize(960, 420);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleBar = new QWidget(&window);
    titleBar->setAutoFillBackground(true);
    QPalette barPalette = titleBar->palette();
    barPalette.setColor(QPalette::Window, dark ? QColor(0x2B, 0x2D, 0x31) : QColor(0xF3, 0xF4, 0xF7));
    barPalette.setColor(QPalette::WindowText, dark ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x22, 0x22, 0x22));
    barPalette.setColor(QPalette::ButtonText, barPalette.color(QPalette::WindowText));
    titleBar->setPalette(barPalette);
    auto* row = new QHBoxLayout(titleBar);
    row->setContentsMargins(10, 4, 4, 4);
    auto* icon = new QLabel(titleBar);
    QPixmap logo(18, 18);
    logo.fill(QColor(0x3D, 0x7B, 0xF7));
    icon->setPixmap(logo);
    row->addWidget(icon);
    row->addSpacing(8);
    row->addWidget(new QLabel(window.windowTitle(), titleBar));
    row->addStretch(1);
    std::unique_ptr<QWidget> owned(handler->createTitlebarUserWidget(parser.value(kFunctionOption)));
    if (!owned) {
        context.err() << "the module gave no title-bar user widget" << Qt::endl;
        return 2;
    }
    QWidget* strip = owned.release();
    row->addWidget(strip);
    row->addSpacing(8);
    for (const QString& text : {QStringLiteral("\u2013"), QStringLiteral("\u25A1"), QStringLiteral("\u2715")})
        row->addWidget(windowButton(text, titleBar));
    column->addWidget(titleBar);
    auto* document = new QWidget(&window);
    document->setAutoFillBackground(true);
    QPalette docPalette = document->palette();
    docPalette.setColor(QPalette::Window, dark ? QColor(0x1E, 0x1F, 0x22) : Qt::white);
    document->setPalette(docPalette);
    column->addWidget(document, 1);
    window.show();
    window.activateWindow();

    TitlebarPlay play(context, strip, account, shots);
    if (!play.complete()) {
        context.err() << "the title-bar user widget lacks its avatar, badge or upgrade button" << Qt::endl;
        return 2;
    }
    settle(openBefore);
    play.step(QStringLiteral("signed-out"), recorder.opened);

    const int loginsBefore = account->loginRequests().size();
    play.avatar()->click();
    if (account->loginRequests().size() > loginsBefore)
        account->signIn(QStringLiteral("demo-user-1"), QStringLiteral("Demo User"), false,
                        drawAvatar(QStringLiteral("avatar-1"), QColor(0x3D, 0x7B, 0xF7)));
    play.step(QStringLiteral("login"), recorder.opened);

    waitFor([&] { return play.signedIn(); }, kStepTimeoutMs);
    settle(openBefore);
    play.step(QStringLiteral("signed-in"), recorder.opened);

    recorder.opened = QJsonArray();
    if (!play.badge()->isHidden())
        play.badge()->click();
    if (!play.upgrade()->isHidden())
        play.upgrade()->click();
    play.step(QStringLiteral("clicks"), recorder.opened);

    recorder.opened = QJsonArray();
    QCursor::setPos(play.avatar()->mapToGlobal(play.avatar()->rect().center()));
    if (!waitFor([&] { return play.panel() && play.panel()->isVisible(); }, kStepTimeoutMs / 2))
        QMetaObject::invokeMethod(strip, "onUserAvatarHovered");
    waitFor([&] { return play.panel() && play.panel()->isVisible(); }, kStepTimeoutMs / 2);
    settle(openBefore);
    play.step(QStringLiteral("hover"), recorder.opened);

    account->signIn(QStringLiteral("demo-user-2"), QStringLiteral("Second User"), false,
                    drawAvatar(QStringLiteral("avatar-2"), QColor(0x2E, 0xA0, 0x6B)));
    waitFor([&] { return play.signedIn(); }, kStepTimeoutMs);
    settle(openBefore);
    play.step(QStringLiteral("switched"), recorder.opened);

    const int logoutsBefore = account->logoutRequests().size();
    QWidget* panel = play.panel();
    if (panel && !panel->isVisible())
        QMetaObject::invokeMethod(strip, "onUserAvatarHovered");
    auto* logout = panel ? bySpyName<QAbstractButton>(panel, "KUserInfoPanel_btnLogout") : nullptr;
    if (logout)
        logout->click();
    if (account->logoutRequests().size() > logoutsBefore)
        account->signOut();
    settle(openBefore);
    play.step(QStringLiteral("signed-out-again"), recorder.opened);

    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    delete strip;
    return 0;
}

const HostCommand
    titlebarCommand("titlebar",
                    "a host window with the user strip in its title bar, played through sign-in, "
                    "clicks, hover, an account switch and logout",
                    {kFunctionOption, kServerOption, kDarkOption, kScaleOption, kScreenshotsOption},
                    &runTitlebar);

} // namespace

#include "titlebarcommand.moc"
