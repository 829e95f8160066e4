#include "oppanel/widgets/koperationwnd.h"

#include "core/answeronce.h"
#include "core/logline.h"
#include "core/networkplugin.h"
#include "oppanel/widgets/klitepopuppicwidget.h"
#include "titlebar/kuserpanelutils.h"

#include "host/kappiconloader.h"
#include "host/kcoreapplication.h"
#include "qlx/dirs.h"
#include "solvix/inetworkmanager.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitestyle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>

namespace {

const char kTypeKey[] = "type";
const char kButtonType[] = "button";
const char kButtonKey[] = "button";
const char kTextKey[] = "main_text";
const char kIconKey[] = "online_icon";
const char kActionKey[] = "attach_action";
const char kPictureAction[] = "pic";
const char kLinkAction[] = "h5_link";
// This value selects the branch in the configuration; the type set on the resulting action is
// kFuncCodeActionType, a different string.
const char kFuncCodeAction[] = "vmoqing";
const char kPictureKey[] = "pic";
const char kPictureUrlKey[] = "pic_url";
const char kLinkKey[] = "h5_link";
const char kFuncCodeKey[] = "func_code";
const char kLinkUrlKey[] = "link";
const char kLinkActionType[] = "h5_link";
const char kFuncCodeActionType[] = "func_code";
const char kButtonTheme[] = "KOperationWnd_Btn";
const char kPictureFolder[] = "configs/appicon";
const char kDefaultPictureSuffix[] = "png";
// A picture suffix is kept only when it is a plain short extension.
const QRegularExpression kCleanSuffix(QStringLiteral("^[a-z0-9]{1,5}$"));
constexpr int kHeight = 24;
constexpr int kIconSize = 16;
constexpr int kIconSpacing = 4;

void logError(const char* function, int line, const char* text)
{
    LogLine(KxLoggerLite::Error(), AMBREL_TAG, function,
            QStringLiteral("%1[%2]: %3").arg(QLatin1String(function)).arg(line).arg(QLatin1String(text)));
}

// A macro so that __LINE__ is the line of the call and not one inside logError.
#define WND_ERROR(function, text) logError(function, __LINE__, text)

// Null while no application object exists, so callers must check the result.
KAppIconLoader* iconLoader()
{
    KCoreApplication* app = KCoreApplication::instance();
    return app ? app->getOnlineIconLoader() : nullptr;
}

} // namespace

class KOperationWnd::Private
{
public:
    QString text;
    QString iconName;
    ActionKind actionKind = ActionNone;
    KOperationJumpAction action;
    // Holds the picture's address after parsing and the local file's path once the download has
    // succeeded; the click handler relies on the latter.
    QString picture;

    KLiteButton* button = nullptr;
    NetworkManagerPtr network; // only while the picture downloads
    bool configured = false;
    AnswerOnce<bool> built; // sigFinish, once
};

KOperationWnd::KOperationWnd(QWidget* parent)
    : KLiteWidget(parent)
    , d(std::make_unique<Private>())
{
    d->built = AnswerOnce<bool>(
        "KOperationWnd::finish", [this](bool ok) { Q_EMIT sigFinish(ok, QPrivateSignal()); }, this);
}

KOperationWnd::~KOperationWnd() = default;

// An empty or non-button object returns without sigFinish and leaves the window open to a later
// configuration. isWindowConfig makes the same tests, so a caller can find out beforehand.
void KOperationWnd::setNorvaneConfig(const QJsonObject& widget)
{
    if (widget.isEmpty()) {
        WND_ERROR("KOperationWnd::setNorvaneConfig", "wndconfig is empty");
        return;
    }
    if (widget.value(QLatin1String(kTypeKey)).toString() == QLatin1String(kButtonType))
        parseBtnType(widget);
}

bool KOperationWnd::isWindowConfig(const QJsonObject& widget)
{
    return !widget.isEmpty() &&
           widget.value(QLatin1String(kTypeKey)).toString() == QLatin1String(kButtonType);
}

bool KOperationWnd::parseBtnType(const QJsonObject& widget)
{
    // A window is configured once; a second configuration would build a second button.
    if (d->configured)
        return false;
    // Set before the checks, so a configuration that fails is final too.
    d->configured = true;
    const QJsonObject button = widget.value(QLatin1String(kButtonKey)).toObject();
    if (button.isEmpty()) {
        WND_ERROR("KOperationWnd::parseBtnType", "button config is empty");
        giveUp();
        return false;
    }
    d->text = button.value(QLatin1String(kTextKey)).toString();
    d->iconName = registerIcon(button.value(QLatin1String(kIconKey)).toString());

    const QString attached = button.value(QLatin1String(kActionKey)).toString();
    if (attached == QLatin1String(kPictureAction)) {
        d->actionKind = ActionPicture;
        parsePicConfig(button);
    } else if (attached == QLatin1String(kLinkAction)) {
        d->actionKind = ActionLink;
        parseH5LinkConfig(button);
    } else if (attached == QLatin1String(kFuncCodeAction)) {
        d->actionKind = ActionFuncCode;
        parseFuncCodeConfig(button);
    } else {
        d->actionKind = ActionNone;
        WND_ERROR("KOperationWnd::parseBtnType", "unknow wnd type");
    }

    // The parse methods have no return value: they report a missing address or code by setting the
    // kind back to ActionNone, which is caught here together with an unknown action.
    if (d->actionKind == ActionNone) {
        giveUp();
        return false;
    }
    start();
    return true;
}

void KOperationWnd::parsePicConfig(const QJsonObject& button)
{
    const QJsonObject pic = button.value(QLatin1String(kPictureKey)).toObject();
    d->picture = pic.value(QLatin1String(kPictureUrlKey)).toString();
    if (pic.isEmpty() || d->picture.isEmpty()) {
        WND_ERROR("KOperationWnd::parsePicConfig", "pic config is invalid");
        d->actionKind = ActionNone;
    }
}

void KOperationWnd::parseH5LinkConfig(const QJsonObject& button)
{
    const QJsonObject link = button.value(QLatin1String(kLinkKey)).toObject();
    if (!link.isEmpty())
        d->action.url = link.value(QLatin1String(kLinkUrlKey)).toString();
    if (!d->action.url.isEmpty()) {
        d->action.setActionType(QLatin1String(kLinkActionType));
        return;
    }
    WND_ERROR("KOperationWnd::parseH5LinkConfig", "h5 link config is invalid");
    d->actionKind = ActionNone;
}

void KOperationWnd::parseFuncCodeConfig(const QJsonObject& button)
{
    const QJsonObject funcCode = button.value(QLatin1String(kFuncCodeKey)).toObject();
    // The code is stored under the same "link" key as a page address, but in its own object:
    // {"func_code": {"link": "abc"}} gives the code abc.
    if (!funcCode.isEmpty())
        d->action.funcCode = funcCode.value(QLatin1String(kLinkUrlKey)).toString();
    if (!d->action.funcCode.isEmpty()) {
        d->action.setActionType(QLatin1String(kFuncCodeActionType));
        return;
    }
    WND_ERROR("KOperationWnd::parseFuncCodeConfig", "func code config is invalid");
    d->actionKind = ActionNone;
}

QString KOperationWnd::registerIcon(const QString& url)
{
    if (url.isEmpty())
        return QString();
    KAppIconLoader* loader = iconLoader();
    if (!loader)
        return QString();
    const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    loader->addIconUrl(name, url);
    return name;
}

QString KOperationWnd::pictureFile(const QString& url)
{
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
    if (!kCleanSuffix.match(suffix).hasMatch())
        suffix = QLatin1String(kDefaultPictureSuffix);
    const QDir folder(QDir(qlx::dirs::officeHome()).filePath(QLatin1String(kPictureFolder)));
    return folder.filePath(QString::fromLatin1(hash) + QLatin1Char('.') + suffix);
}

void KOperationWnd::start()
{
    if (d->actionKind == ActionPicture)
        startDownload();
    else
        build();
}

void KOperationWnd::startDownload()
{
    const QString target = pictureFile(d->picture);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Kept in a member because the manager has to outlive this method while the download runs.
    d->network = loadNetworkManager();
    INetworkDownloadRequest* download =
        d->network ? d->network->createDownload(QUrl(d->picture), target, QString(), true) : nullptr;
    if (download) {
        // The callback is set before the start, so an early finish cannot be missed.
        d->network->setDownloadFinished(
            this, [this](INetworkDownloadReply* reply) { onDownloadIconFinished(reply); });
        download->request()->setTimeout(kPictureTimeoutMs);
        if (d->network->startDownload(download))
            return;
    }
    // No plug-in, or an address it does not fetch (only http and https).
    WND_ERROR("KOperationWnd::startDownload", "download pic failed");
    d->network.reset();
    giveUp();
}

// The path is copied out first, and the reply is not touched once the manager is released. A
// reported path still has to be an existing file, or the window gives up.
void KOperationWnd::onDownloadIconFinished(INetworkDownloadReply* reply)
{
    const QString path = reply ? reply->filePath() : QString();
    d->network.reset(); // one download per window
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        WND_ERROR("KOperationWnd::onDownloadIconFinished", "download pic failed");
        giveUp();
        return;
    }
    d->picture = path;
    build();
}

// Reached at most once, thanks to the configured flag, so the layout and the button are never
// added twice.
void KOperationWnd::build()
{
    setFixedHeight(KLiteStyle::dpiScaled(kHeight));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->button = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    d->button->applyThemeClass(QLatin1String(kButtonTheme));
    d->button->setFixedHeight(KLiteStyle::dpiScaled(kHeight));
    d->button->setContentsMargins(KLiteStyle::dpiScaledMargins(6, 2, 6, 2));
    KAppIconLoader* loader = iconLoader();
    d->button->setIcon(loader ? loader->getIcon(d->iconName, true) : QIcon());
    d->button->setIconSize(KLiteStyle::dpiScaledSize(kIconSize, kIconSize));
    d->button->setText(d->text);
    d->button->setIconTextSpacing(KLiteStyle::dpiScaled(kIconSpacing));
    d->button->setCursor(Qt::PointingHandCursor);
    connect(d->button, &QAbstractButton::clicked, this, &KOperationWnd::onBtnClicked);
    layout->addWidget(d->button);
    // Last, so that a listener of sigFinish finds the button complete.
    finish(true);
}

// The signal goes out before the deletion is scheduled, and deleteLater leaves the object alive
// until control returns to the event loop, so callers up the stack can still return through it.
void KOperationWnd::giveUp()
{
    finish(false);
    deleteLater();
}

void KOperationWnd::finish(bool ok)
{
    d->built.finish(ok);
}

void KOperationWnd::onBtnClicked()
{
    switch (d->actionKind) {
    case ActionPicture: {
        auto* popup = new KLitePopupPicWidget(this, Qt::Popup);
        popup->setPicture(d->picture);
        popup->popup(this, true, false, false);
        break;
    }
    case ActionLink:
        KUserPanelUtils::openInPageBrowser(d->action);
        break;
    case ActionFuncCode:
        KUserPanelUtils::executeFuncCode(d->action);
        break;
    // No button is built for this kind; the case only completes the switch.
    case ActionNone:
        break;
    }
    // Emitted for each kind of action, after the action has been started.
    Q_EMIT sigClicked();
}

QString KOperationWnd::text() const
{
    return d->text;
}

QString KOperationWnd::iconName() const
{
    return d->iconName;
}

KOperationWnd::ActionKind KOperationWnd::actionKind() const
{
    return d->actionKind;
}

KOperationJumpAction KOperationWnd::action() const
{
    return d->action;
}

QString KOperationWnd::picture() const
{
    return d->picture;
}

KLiteButton* KOperationWnd::button() const
{
    return d->button;
}
