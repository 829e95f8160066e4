// ambrel-host titlebar [--function ID] [--server URL] [--dark] [--scale F] [--screenshots DIR]: a host
// window whose title bar carries the Norvane handler's user strip, played through a sign-in, clicks, a
// hover, an account switch and a logout; one JSON line per step. Without --server the local
// configuration server runs in process on the bundled fixtures (pictures included).

#include "demoaccount.h"
#include "hostcommand.h"
#include "hostcontext.h"
#include "hostevents.h"
#include "hostshot.h"
#include "norvaneserverchoice.h"
#include "widgetnames.h"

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
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

using widgetnames::namedChild;

const char kDefaultFunction[] = "splitcolumns";
const char kAvatarSpyName[] = "KTitlebarUserWidget_lblUserAvatar";
const char kUpgradeSpyName[] = "KTitlebarUserWidget_btnVipBuy";
const char kLogoutSpyName[] = "KUserInfoPanel_btnLogout";
const char kPanelNameSpyName[] = "KUserInfoWidget_nameInfo";
const char kPanelClass[] = "KUserInfoPanel";
// Bounds a single wait, not the whole run; a run has several of them.
constexpr int kStepTimeoutMs = 5000;
constexpr double kMinimumScale = 0.5;
constexpr double kMaximumScale = 4.0;
const QSize kWindowSize(960, 420);
const QSize kWindowButtonSize(36, 28);
const char* const kUrlSchemes[] = {"http", "https"};

const QCommandLineOption
    kFunctionOption(QStringLiteral("function"),
                    QStringLiteral("userpanel, titlebar: the host function id (default splitcolumns)."),
                    QStringLiteral("ID"));
const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();
const QCommandLineOption kDarkOption(QStringLiteral("dark"),
                                     QStringLiteral("titlebar: the suite's dark skin."));
const QCommandLineOption kScaleOption(QStringLiteral("scale"),
                                      QStringLiteral("titlebar: the interface scale factor (default 1)."),
                                      QStringLiteral("F"));
const QCommandLineOption kScreenshotsOption(QStringLiteral("screenshots"),
                                            QStringLiteral("titlebar: save a PNG of the window per step."),
                                            QStringLiteral("DIR"));

// The initial values are what the play uses when an option is left out.
struct TitlebarOptions
{
    QString function = QString::fromLatin1(kDefaultFunction);
    QString server;
    bool dark = false;
    double scale = 0; // 0: the platform's
    QString screenshots;
};

// On false, `error` holds the message and `options` may be partly filled, so it is not to be used
// then.
bool readOptions(const HostContext& context, TitlebarOptions* options, QString* error)
{
    const QCommandLineParser& parser = context.parser;
    if (!context.arguments.isEmpty()) {
        *error =
            QStringLiteral("usage: ambrel-host titlebar [--function ID] [--server URL] [--dark] [--scale F] "
                           "[--screenshots DIR]");
        return false;
    }
    if (parser.isSet(kScaleOption)) {
        bool ok = false;
        options->scale = parser.value(kScaleOption).toDouble(&ok);
        // Both ends are allowed: 0.5 and 4 pass, while 0.4, 4.5 and "2x" are refused.
        if (!ok || options->scale < kMinimumScale || options->scale > kMaximumScale) {
            *error = QStringLiteral("--scale takes a number from 0.5 to 4");
            return false;
        }
    }
    // The option has no default value of its own, so reading it unset would replace "splitcolumns"
    // with an empty string.
    if (parser.isSet(kFunctionOption))
        options->function = parser.value(kFunctionOption);
    options->server = parser.value(kServerOption);
    options->dark = parser.isSet(kDarkOption);
    options->screenshots = parser.value(kScreenshotsOption);
    return true;
}

// What the strip opens in the desktop's browser, recorded instead.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    UrlRecorder()
    {
        // The handler is called by its name through the meta-object, which is why open() is a slot
        // and the class needs Q_OBJECT. It holds for the whole process, so links opened by the
        // module land here too.
        for (const char* scheme : kUrlSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        // Hands both schemes back to the desktop, so links are redirected just as long as a
        // recorder lives.
        for (const char* scheme : kUrlSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    // Emptied before the clicks and again before the hover. The "clicks" line thus lists what the
    // clicks opened, and the lines from "hover" on share one growing list.
    QJsonArray opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url.toString()); }
};

// The suite's colours, light or dark.
struct Look
{
    QColor bar;
    QColor barText;
    QColor document;
};

// The colours are given in the order of Look's fields: bar, bar text, document.
Look lookOf(bool dark)
{
    if (dark)
        return {QColor(0x2B, 0x2D, 0x31), QColor(0xE8, 0xE8, 0xE8), QColor(0x1E, 0x1F, 0x22)};
    return {QColor(0xF3, 0xF4, 0xF7), QColor(0x22, 0x22, 0x22), Qt::white};
}

// The suite's dark palette: a pop-up of the module (the user panel) reads its texts from it.
void applyDarkPalette()
{
    // Starts from the current palette, so roles not set below keep their colours. play() gets here
    // before it makes the strip, which therefore starts out with the dark palette.
    QPalette suite = QApplication::palette();
    suite.setColor(QPalette::WindowText, QColor(0xE3, 0xE5, 0xEA));
    suite.setColor(QPalette::Text, QColor(0xE3, 0xE5, 0xEA));
    suite.setColor(QPalette::ButtonText, QColor(0xE3, 0xE5, 0xEA));
    suite.setColor(QPalette::Window, QColor(0x2B, 0x2D, 0x31));
    QApplication::setPalette(suite);
}

QWidget* filled(QWidget* widget, const QColor& background)
{
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // background set below would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    return widget;
}

QWidget* windowButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFixedSize(kWindowButtonSize);
    return button;
}

// A title bar as the suite draws one: its icon, the window's title, the user strip, the window buttons.
QWidget* titleBar(QWidget* window, QWidget* strip, const Look& look)
{
    QWidget* bar = filled(new QWidget(window), look.bar);
    QPalette palette = bar->palette();
    // Children inherit the bar's palette: the title label takes WindowText, the window buttons
    // ButtonText.
    palette.setColor(QPalette::WindowText, look.barText);
    palette.setColor(QPalette::ButtonText, look.barText);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 4, 4, 4);
    auto* icon = new QLabel(bar);
    QPixmap logo(18, 18);
    logo.fill(QColor(0x3D, 0x7B, 0xF7));
    icon->setPixmap(logo);
    row->addWidget(icon);
    row->addSpacing(8);
    // The title is read once, here, so the window must have it before this function is called.
    row->addWidget(new QLabel(window->windowTitle(), bar));
    // Takes up the spare width and so keeps the strip and the window buttons at the right edge.
    row->addStretch(1);
    // The layout makes the strip a child of the bar, and so of the window, while play() still owns
    // it through its own pointer.
    row->addWidget(strip);
    row->addSpacing(8);
    for (const QString& text : {QStringLiteral("\u2013"), QStringLiteral("\u25A1"), QStringLiteral("\u2715")})
        row->addWidget(windowButton(text, bar));
    return bar;
}

// The host window: the title bar over a document area.
void buildWindow(QWidget* window, QWidget* strip, bool dark)
{
    // Has to come before titleBar(), which copies the title into a label.
    window->setWindowTitle(QStringLiteral("Split columns"));
    window->resize(kWindowSize);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const Look look = lookOf(dark);
    column->addWidget(titleBar(window, strip, look));
    // The stretch of 1 gives the document area the spare height; the title bar has none and stays
    // at its own height.
    column->addWidget(filled(new QWidget(window), look.document), 1);
    window->show();
    window->activateWindow();
}

// The strip's parts and the steps played on it, one JSON line (and a screenshot) each.
class TitlebarPlay
{
public:
    // `openBefore`: the module's open answers before the strip was made.
    TitlebarPlay(HostContext& context, QWidget* strip, rimdol::KAccountSdkProxy* account,
                 const TitlebarOptions& options, int openBefore);

    // Has to be true before run(): the steps use all three buttons without testing them for null.
    bool complete() const { return m_avatar && m_upgrade && m_badge; }
    // The steps in order.
    void run();

private:
    void signInOnLogin();
    void clickBadgeAndUpgrade();
    void hoverOnAvatar();
    void switchAccount();
    void logOut();
    int operationWidgets() const;
    QWidget* panel() const;
    bool panelShown() const;
    bool signedIn() const;
    void settle();
    void step(const QString& name);
    void shoot(const QString& name, QWidget* panel);

    HostContext& m_context;
    QWidget* m_strip;
    rimdol::KAccountSdkProxy* m_account;
    // Held by reference, as the context is, so both must outlive the play.
    const TitlebarOptions& m_options;
    UrlRecorder m_recorder;
    const int m_openBefore;
    QAbstractButton* m_avatar = nullptr;
    QAbstractButton* m_badge = nullptr;
    QAbstractButton* m_upgrade = nullptr;
};

TitlebarPlay::TitlebarPlay(HostContext& context, QWidget* strip, rimdol::KAccountSdkProxy* account,
                           const TitlebarOptions& options, int openBefore)
    : m_context(context)
    , m_strip(strip)
    , m_account(account)
    , m_options(options)
    , m_openBefore(openBefore)
{
    m_avatar = namedChild<QAbstractButton>(strip, kAvatarSpyName);
    m_upgrade = namedChild<QAbstractButton>(strip, kUpgradeSpyName);
    QLayout* layout = strip->layout();
    const int avatarAt = layout ? layout->indexOf(m_avatar) : -1;
    // The badge is found by its place, right after the avatar: with the avatar at 2, item 3 is
    // tried. If the avatar is not in the layout, or the next item is missing, a spacer or no
    // button, m_badge stays null and complete() is false.
    if (avatarAt >= 0 && layout->itemAt(avatarAt + 1))
        m_badge = qobject_cast<QAbstractButton*>(layout->itemAt(avatarAt + 1)->widget());
}

// The order matters, as each step builds on the state the one before left: the account switch
// needs a user signed in, the logout a panel that the hover brought up. A wait that times out does
// not stop the run; the step's line then shows the strip as it stands.
void TitlebarPlay::run()
{
    settle();
    step(QStringLiteral("signed-out"));
    signInOnLogin();
    // Written without settling first, so this line shows the strip right after the click and the
    // sign-in, whatever is still loading.
    step(QStringLiteral("login"));
    // Waits for the signed-in parts themselves first; settle() then sees to the pictures and
    // requests still open.
    hostevents::waitFor([this] { return signedIn(); }, kStepTimeoutMs);
    settle();
    step(QStringLiteral("signed-in"));
    clickBadgeAndUpgrade();
    step(QStringLiteral("clicks"));
    hoverOnAvatar();
    settle();
    step(QStringLiteral("hover"));
    switchAccount();
    settle();
    step(QStringLiteral("switched"));
    logOut();
    settle();
    step(QStringLiteral("signed-out-again"));
}

// The avatar is clicked; the host answers the login request by signing a demo user in.
void TitlebarPlay::signInOnLogin()
{
    // The count is compared, not tested for zero, so requests from before the click do not pass
    // for this one. From 0 to 1 signs the user in; an unchanged count leaves the strip signed out.
    const int loginsBefore = m_account->loginRequests().size();
    m_avatar->click();
    if (m_account->loginRequests().size() > loginsBefore)
        m_account->signIn(QStringLiteral("demo-user-1"), QStringLiteral("Demo User"), false,
                          demoaccount::avatar(QStringLiteral("avatar-1"), QColor(0x3D, 0x7B, 0xF7)));
}

void TitlebarPlay::clickBadgeAndUpgrade()
{
    m_recorder.opened = QJsonArray();
    // A hidden button is passed over, since click() would work on it all the same and record a
    // link no user could have opened.
    if (!m_badge->isHidden())
        m_badge->click();
    if (!m_upgrade->isHidden())
        m_upgrade->click();
}

void TitlebarPlay::hoverOnAvatar()
{
    m_recorder.opened = QJsonArray();
    // Moves the real pointer to the avatar's centre in screen coordinates, so that the hover comes
    // about as it would for a user.
    QCursor::setPos(m_avatar->mapToGlobal(m_avatar->rect().center()));
    // Without a window system that moves the pointer, the strip is told as its hover would tell it.
    if (!hostevents::waitFor([this] { return panelShown(); }, kStepTimeoutMs / 2))
        QMetaObject::invokeMethod(m_strip, "onUserAvatarHovered");
    // Each of the two waits gets half the step's time, 2500 ms, so together they stay within 5000.
    // If the panel is already open, this one returns at once.
    hostevents::waitFor([this] { return panelShown(); }, kStepTimeoutMs / 2);
}

void TitlebarPlay::switchAccount()
{
    // Signs the second user in over the first, with no sign-out between, which is what makes this
    // a switch.
    m_account->signIn(QStringLiteral("demo-user-2"), QStringLiteral("Second User"), false,
                      demoaccount::avatar(QStringLiteral("avatar-2"), QColor(0x2E, 0xA0, 0x6B)));
    hostevents::waitFor([this] { return signedIn(); }, kStepTimeoutMs);
}

// The panel's Logout; the host answers the logout request by signing out.
void TitlebarPlay::logOut()
{
    const int logoutsBefore = m_account->logoutRequests().size();
    // panel() also finds a hidden panel, which is shown again below by the call the hover uses. If
    // the strip never made one, nothing is clicked, no logout is asked for and the last line still
    // says loggedIn.
    QWidget* shown = panel();
    if (shown && !shown->isVisible())
        QMetaObject::invokeMethod(m_strip, "onUserAvatarHovered");
    if (auto* logout = shown ? namedChild<QAbstractButton>(shown, kLogoutSpyName) : nullptr)
        logout->click();
    // Signs out only if the click really asked for it, so a Logout button that does nothing shows
    // up in the last line.
    if (m_account->logoutRequests().size() > logoutsBefore)
        m_account->signOut();
}

int TitlebarPlay::operationWidgets() const
{
    int count = 0;
    QLayout* layout = m_strip->layout();
    // Counts the widgets laid out before the avatar and leaves out spacers, whose widget() is
    // null: widget, spacer, widget, avatar gives 2. The avatar is sure to be in the layout, as the
    // badge, and with it complete(), depends on that.
    for (int i = 0; layout && i < layout->count() && layout->itemAt(i)->widget() != m_avatar; ++i)
        count += layout->itemAt(i)->widget() != nullptr;
    return count;
}

QWidget* TitlebarPlay::panel() const
{
    // Searched afresh on each call and not kept, so a panel the strip makes between two steps is
    // found.
    for (QWidget* child : m_strip->findChildren<QWidget*>()) {
        // inherits() accepts subclasses of the panel as well.
        if (child->inherits(kPanelClass))
            return child;
    }
    return nullptr;
}

bool TitlebarPlay::panelShown() const
{
    // Unlike panel(), this is false for a panel that exists but is closed.
    const QWidget* shown = panel();
    return shown && shown->isVisible();
}

bool TitlebarPlay::signedIn() const
{
    // Read from the strip and not from the account: the user counts as signed in once the badge,
    // the upgrade button and at least one operation widget are there. isHidden() asks for a
    // button's own flag, so it does not depend on the window being on screen.
    return !m_badge->isHidden() && !m_upgrade->isHidden() && operationWidgets() > 0;
}

// What a step started (the strip's configuration, its pictures, a repaint) has ended: nothing the run
// asked for is open any more beyond what was before it, and what was posted has been delivered.
void TitlebarPlay::settle()
{
    // Gives up after 5 seconds and lets the play go on with what has arrived by then.
    hostevents::waitForQuiet(m_openBefore, kStepTimeoutMs);
}

void TitlebarPlay::step(const QString& name)
{
    // A closed panel is treated as none, so "panel" is false and "panelName" empty even if the
    // widget still exists.
    QWidget* shown = panelShown() ? panel() : nullptr;
    auto* nameLabel = shown ? namedChild<QLabel>(shown, kPanelNameSpyName) : nullptr;
    // The proxy's whole list: "loginSrc" comes from the latest request and is repeated in later
    // lines until another login is asked for.
    const QList<QVariantMap> logins = m_account->loginRequests();
    // QJsonObject sorts its keys, so the order here is not the order in the output.
    const QJsonObject line{
        {QStringLiteral("step"), name},
        {QStringLiteral("loggedIn"), m_account->getAccount(QString()) != nullptr},
        {QStringLiteral("avatarText"), m_avatar->text()},
        {QStringLiteral("badge"), !m_badge->isHidden()},
        {QStringLiteral("upgrade"), !m_upgrade->isHidden()},
        {QStringLiteral("operationWidgets"), operationWidgets()},
        {QStringLiteral("panel"), shown != nullptr},
        {QStringLiteral("panelName"), nameLabel ? nameLabel->text() : QString()},
        {QStringLiteral("upgradeLink"),
         m_upgrade->property("norvane").toMap().value(QStringLiteral("link")).toString()},
        {QStringLiteral("loginSrc"),
         logins.isEmpty() ? QString() : logins.last().value(QStringLiteral("src")).toString()},
        {QStringLiteral("opened"), m_recorder.opened},
    };
    // Compact form keeps a step on one line, and Qt::endl flushes it, so a reader has it before
    // the next step starts.
    m_context.out() << QJsonDocument(line).toJson(QJsonDocument::Compact) << Qt::endl;
    if (!m_options.screenshots.isEmpty())
        shoot(name, shown);
}

// The window with the open panel drawn at its place; a panel reaching below the window (a large scale)
// is shot whole.
void TitlebarPlay::shoot(const QString& name, QWidget* panel)
{
    // The panel is passed separately because it is a pop-up over the window; only an open one
    // comes in here, as step() passes null for a closed one.
    const QImage image =
        hostshot::view(m_strip->window(), panel ? QList<QWidget*>{panel} : QList<QWidget*>());
    // The step names the file: "hover" becomes hover.png in the given directory, so step names
    // have to be unique and fit for a file name.
    hostshot::save(image, QDir(m_options.screenshots).filePath(name + QStringLiteral(".png")),
                   m_context.err());
}

// The host as the options say; the exit code of a host that cannot play, else 0.
int setUpHost(HostContext& context, const TitlebarOptions& options)
{
    // 0 means --scale was not given and leaves the platform's factor alone. Scale, skin and
    // palette are all set before play() makes the strip.
    if (options.scale > 0)
        platform::testing::setDpiScaleFactor(options.scale);
    // mkpath() also succeeds for a directory that already exists, so one can be used again.
    if (!options.screenshots.isEmpty() && !QDir().mkpath(options.screenshots))
        return context.refuse(QStringLiteral("cannot make ") + options.screenshots);
    platform::testing::setDarkSkin(options.dark);
    if (!context.startServer(options.server))
        return 2;
    if (options.dark)
        applyDarkPalette();
    return 0;
}

// Returns 0 once the steps have run, whatever their lines say; a non-zero code means the play
// could not begin.
int play(HostContext& context, TitlebarOptions& options)
{
    if (const int refused = setUpHost(context, options))
        return refused;
    rimdol::KAccountSdkProxy* account = context.accountService();
    if (!account)
        return 2;
    // The first step is "signed-out", so a user the account service may already have is dropped
    // before the strip is made.
    account->signOut();
    Ambrel::IKNorvaneHandler* handler = context.norvaneHandler();
    if (!handler)
        return 2;
    // Has to be read before the strip is made: requests the strip starts then count as open beyond
    // this number, and settle() waits for them.
    const int openBefore = hostevents::openAnswers();
    // The window holds the strip once it is built; the strip goes first.
    QWidget window;
    // Declared after the window and so destroyed before it, which takes the strip out of its
    // parent. In the other order the window would delete its child, and this pointer would delete
    // it again.
    std::unique_ptr<QWidget> strip(handler->createTitlebarUserWidget(options.function));
    if (!strip)
        return context.refuse(QStringLiteral("the module gave no title-bar user widget"));
    buildWindow(&window, strip.get(), options.dark);
    // Declared last, so it goes before the strip, whose buttons it points to.
    TitlebarPlay play(context, strip.get(), account, options, openBefore);
    if (!play.complete())
        return context.refuse(
            QStringLiteral("the title-bar user widget lacks its avatar, badge or upgrade button"));
    play.run();
    return 0;
}

// Objects at namespace scope are initialised from top to bottom within a file, so the options
// listed here must stay declared above the command.
const HostCommand
    titlebarCommand("titlebar",
                    "a host window with the user strip in its title bar, played through sign-in, "
                    "clicks, hover, an account switch and logout",
                    {kFunctionOption, kServerOption, kDarkOption, kScaleOption, kScreenshotsOption},
                    [](HostContext& context) { return context.readThenPlay(&readOptions, &play); });

} // namespace

#include "titlebarcommand.moc"
