/*
 * Fills the strip and keeps it in step with the account, the skin and the channel configuration.
 * init() and onLoginStatusChanged() ask for the operation widget and the configuration when
 * someone is signed in, and the answers come back through guarded callbacks. The configuration is
 * kept whole, so onSkinChanged() can turn it into flat values and picture downloads again whenever
 * the skin changes. Downloads finish later and in no fixed order; onIconDownlodFinished() matches
 * each report against the expected URLs before a button or the avatar gets its picture.
 */
#include "titlebar/ktitlebaruserwidget.h"

#include "titlebar/kuseravatarwidget.h"
#include "titlebar/kuserinfopanel.h"
#include "titlebar/kuserpanelutils.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "oppanel/loadappoperationpanelmgr.h"

#include "ambrel/iappoperationpanelmgr.h"
#include "ambrel/norvanerequestinfo.h"
#include "ambrel/tipinfo.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitestyle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonValue>
#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace {

const char kSpyName[] = "qtspyName";
const char kCollName[] = "coll_name";
const char kNorvaneProperty[] = "norvane";
const char kAvatarSpyName[] = "KTitlebarUserWidget_lblUserAvatar";
const char kUpgradeSpyName[] = "KTitlebarUserWidget_btnVipBuy";
const char kAvatarThemeClass[] = "KAppTitleBar_Avatar";
const char kOwnThemeClass[] = "KTitlebarUserWidget";
const char kSeparatorColorKey[] = "sepeartorColor";
const QColor kSeparatorDefault(QStringLiteral("#0D0D0D0F"));
const char kRegistrationSuffix[] = "_title_bar";
const char kConfigSourceSuffix[] = "_titlebar_user_panel";
const char kLoginSourceSuffix[] = "_titlebar_login";
const char kOperationWidgetCode[] = "AUTOPCMACHMZNFLMBWZLYYW2809";
// The slot is handed over by name, so the compiler won't notice if this text and the slot's
// spelling in the header drift apart.
const char kDownloadSlot[] = "onIconDownlodFinished";
const char kGotoH5[] = "goto_h5";
// This mark and the next are searched for inside a download key: "frame_button_hover" contains the
// first, "icon_click" the second. The two circle keys contain neither and are compared whole.
const char kFrameButtonMark[] = "frame_button";
const char kIconMark[] = "icon";
const char kFrameHeadCircle[] = "frame_head_circle";
const char kHeadCircle[] = "head_circle";
// Equals the length of both key lists below; an icon is put together only once that many different
// pictures have arrived.
constexpr int kPicturesPerButton = 3;
constexpr int kJumpOpensBrowser = 1;
constexpr int kJumpUnknown = 100;

// The order matters: positions 0, 1 and 2 are passed to stateIcon() as normal, hover and click.
// The same holds for the list after it.
const QStringList kBadgeKeys{QStringLiteral("icon_normal"), QStringLiteral("icon_hover"),
                             QStringLiteral("icon_click")};
const QStringList kButtonKeys{QStringLiteral("frame_button_normal"), QStringLiteral("frame_button_hover"),
                              QStringLiteral("frame_button_click")};

// Builds one icon from up to three files, storing each file under its own icon mode so that Qt
// shows the supplied picture instead of deriving one from the normal state.
QIcon stateIcon(const QSize& size, const QString& normal, const QString& hover, const QString& click)
{
    QIcon icon;
    const auto add = [&icon, &size](const QString& file, QIcon::Mode mode) {
        // A mode without a file gets no pixmap, and QIcon then falls back on one of the modes it
        // has.
        if (file.isEmpty())
            return;
        icon.addPixmap(KDrawHelper::loadFullPathIcon(file).pixmap(size, QIcon::Normal, QIcon::Off), mode,
                       QIcon::Off);
    };
    add(normal, QIcon::Normal);
    add(hover, QIcon::Active);
    // QIcon has no mode for a pressed button, so the click picture is stored as Selected.
    add(click, QIcon::Selected);
    return icon;
}

void plainWarning(const QString& text)
{
    // The temporary wide string lives until the end of this statement, which keeps the pointer
    // valid for the duration of the call.
    KxLoggerLite::writeMsg(KxLoggerLite::Warning(), L"ambrel", text.toStdWString().c_str());
}

} // namespace

// State behind the strip. The widgets made in init() and the panel are children of the strip, so
// Qt deletes them and the plain pointers here own nothing.
class KTitlebarUserWidget::Private
{
public:
    QHBoxLayout* layout = nullptr;
    KUserAvatarWidget* avatar = nullptr;
    KLiteButton* upgradeButton = nullptr;
    KLiteButton* badgeButton = nullptr;
    // Values picked out of the card, such as "btn_url" or "badge_mode". onSkinChanged() overwrites
    // them one by one and doesn't clear the map, so a part absent from a new card keeps its
    // earlier values here.
    QMap<QString, QString> flatConfig;
    // Download key to local file. This map and the next are emptied at the start of
    // onSkinChanged(), so three entries always come from the same round.
    QMap<QString, QString> iconImages;
    QMap<QString, QString> frameButtonImages;
    QString norvaneCode;
    QString csource;
    QString functionId;
    // The last configuration as it arrived; a skin change reads it again without a new request.
    QVariantMap config;
    KUserInfoPanel* userPanel = nullptr;
    // A head circle that finished downloading before the panel existed; onUserAvatarHovered()
    // applies it when it creates the panel.
    QString pendingHeadCirclePath;
    // Comes from the panel manager, so it may be destroyed elsewhere; the QPointer then turns null
    // by itself.
    QPointer<QWidget> operationWidget;
    // Download key -> URL of the configuration and skin now applied; a report
    // for any other picture is late and dropped.
    QMap<QString, QString> expectedUrls;

    QString preparedUpgradeLink() const;
};

QString KTitlebarUserWidget::Private::preparedUpgradeLink() const
{
    // Decoding comes first because the placeholders may be encoded too: "%24%7Bcsource%7D" has to
    // become "${csource}" before the search below can find it.
    QString link = QUrl::fromPercentEncoding(flatConfig.value(QStringLiteral("btn_url")).toUtf8());
    // The csource placeholder decides for all three: a link without it is returned decoded but
    // with nothing filled in.
    if (link.contains(QLatin1String("${csource}"))) {
        link.replace(QLatin1String("${platform}"), KUserPanelUtils::getPlatform());
        link.replace(QLatin1String("${csource}"), csource);
        link.replace(QLatin1String("${component}"), functionId);
    }
    return link;
}

KTitlebarUserWidget::KTitlebarUserWidget(const QString& functionId, QWidget* parent)
    : KLiteWidget(parent, Qt::WindowFlags())
    , d(new Private)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    init(functionId);
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that class.
KTitlebarUserWidget::~KTitlebarUserWidget() = default;

KUserAvatarWidget* KTitlebarUserWidget::avatarWidget() const
{
    return d->avatar;
}
KLiteButton* KTitlebarUserWidget::badgeButton() const
{
    return d->badgeButton;
}
KLiteButton* KTitlebarUserWidget::upgradeButton() const
{
    return d->upgradeButton;
}
KUserInfoPanel* KTitlebarUserWidget::userPanel() const
{
    return d->userPanel;
}
QWidget* KTitlebarUserWidget::operationWidget() const
{
    return d->operationWidget;
}
// A key that was not stored gives an empty string.
QString KTitlebarUserWidget::flatValue(const QString& key) const
{
    return d->flatConfig.value(key);
}

namespace {

void requestOperationWidget(KTitlebarUserWidget* self)
{
    oppanel::IAppOperationPanelMgr* mgr = oppanel::loadAppOperationPanelMgr();
    if (!mgr)
        return;
    oppanel::TipInfo info;
    info.key = QLatin1String(kOperationWidgetCode);
    info.parent = self;
    // The answer may come after the strip has been destroyed, so the callback holds a guard
    // instead of the bare pointer.
    QPointer<KTitlebarUserWidget> guard(self);
    // A widget that arrives too late is deleted only if it has no parent; otherwise its parent is
    // responsible for it.
    mgr->getOperationWidget(self, info, [guard](QWidget* widget) {
        if (guard) {
            guard->onGetOperationWndFinish(widget);
        } else if (widget && !widget->parent()) {
            // Nobody takes it any more.
            widget->deleteLater();
        }
    });
}

// Asks for the channel's configuration under a source name made from the function: "abc" gives
// "abc_titlebar_user_panel". An earlier request isn't cancelled here; whichever answer arrives
// last stays in d->config.
void requestConfig(KTitlebarUserWidget* self, const QString& code, const QString& functionId)
{
    NorVaneRequestInfo request;
    request.code = code;
    request.source = functionId + QLatin1String(kConfigSourceSuffix);
    request.receiver = self;
    QPointer<KTitlebarUserWidget> guard(self);
    request.callback = [guard](NorVaneStatus status, const QList<QJsonObject>& objects) {
        if (guard)
            guard->onNorvaneConfigDataArrived(status, objects);
    };
    AmbrelMgr::instance()->getNorVaneConfigAsync(request);
}

} // namespace

void KTitlebarUserWidget::init(const QString& functionId)
{
    KCoreApplication* app = KCoreApplication::instance();
    // Without an application object or an account SDK, the strip is still built but gets no login
    // notices.
    if (rimdol::KAccountSdkProxy* sdk = app ? app->getAccountSDK() : nullptr) {
        sdk->connectToLoginInfoChanged(functionId + QLatin1String(kRegistrationSuffix), this,
                                       SLOT(onLoginStatusChanged()));
        connect(AmbrelMgr::instance(), &AmbrelMgr::skinChanged, this, &KTitlebarUserWidget::onSkinChanged);
    }
    // These three values have to be set before the requests at the end of init(), and the click
    // handlers and reports read them later.
    d->norvaneCode = KUserPanelUtils::getNorvaneCode(functionId);
    d->csource = KUserPanelUtils::getFrameCsource(functionId);
    d->functionId = functionId;

    setFixedHeight(static_cast<int>(KLiteStyle::dpiScaled(28.0)));
    d->layout = new QHBoxLayout(this);
    d->layout->setAlignment(Qt::AlignRight);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->setSpacing(0);
    d->layout->addSpacing(static_cast<int>(KLiteStyle::dpiScaled(4.0)));

    d->avatar = new KUserAvatarWidget(this);
    d->avatar->setProperty(kSpyName, QLatin1String(kAvatarSpyName));
    d->avatar->setProperty(kCollName, QStringLiteral("avatar"));
    d->avatar->applyThemeClass(QLatin1String(kAvatarThemeClass));
    connect(d->avatar, SIGNAL(clicked()), this, SLOT(onActionClicked()));
    connect(d->avatar, &KUserAvatarWidget::clicked, this, &KTitlebarUserWidget::onUserAvatarClicked);
    connect(d->avatar, &KUserAvatarWidget::hovered, this, &KTitlebarUserWidget::onUserAvatarHovered);
    connect(d->avatar, &KUserAvatarWidget::leaved, this, &KTitlebarUserWidget::onUserAvatarLeaved);
    d->avatar->init(functionId);
    d->layout->addSpacing(static_cast<int>(KLiteStyle::dpiScaled(10.0)));
    d->layout->addWidget(d->avatar);

    d->badgeButton = new KLiteButton(this, KLiteThemeSupports::SizeType(2));
    d->badgeButton->setCursor(Qt::PointingHandCursor);
    d->badgeButton->setAttribute(Qt::WA_Hover);
    connect(d->badgeButton, &KLiteButton::clicked, this, &KTitlebarUserWidget::onIconLogoClicked);
    d->layout->addWidget(d->badgeButton);
    // Stays hidden until its three pictures have arrived and someone is signed in; see
    // onIconDownlodFinished().
    d->badgeButton->hide();
    d->layout->addSpacing(static_cast<int>(KLiteStyle::dpiScaled(4.0)));

    d->upgradeButton = new KLiteButton(this, KLiteThemeSupports::SizeType(2));
    d->upgradeButton->setCursor(Qt::PointingHandCursor);
    d->upgradeButton->setAttribute(Qt::WA_Hover);
    d->upgradeButton->setProperty(kSpyName, QLatin1String(kUpgradeSpyName));
    d->upgradeButton->setContentsMargins(0, 0, 0, 0);
    // Shown only after its three pictures are there, since it has no text to show without them.
    d->upgradeButton->hide();
    connect(d->upgradeButton, &KLiteButton::clicked, this, &KTitlebarUserWidget::onUpgradeClicked);
    d->layout->addWidget(d->upgradeButton);

    auto* separator = new QWidget(this);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, KDrawHelper::getColorFromTheme(QLatin1String(kOwnThemeClass),
                                                                      QLatin1String(kSeparatorColorKey),
                                                                      kSeparatorDefault, true));
    separator->setPalette(palette);
    // A plain QWidget doesn't paint its palette's Window colour by itself; without this the
    // separator would be invisible.
    separator->setAutoFillBackground(true);
    separator->setFixedSize(static_cast<int>(KLiteStyle::dpiScaled(1.0)),
                            static_cast<int>(KLiteStyle::dpiScaled(14.0)));
    d->layout->addWidget(separator);

    // Covers a strip created when someone is already signed in; a later login takes the same two
    // steps in onLoginStatusChanged().
    if (KUserPanelUtils::isLogined()) {
        requestOperationWidget(this);
        requestConfig(this, d->norvaneCode, d->functionId);
    }
}

// Stores the first object of the answer and applies it through onSkinChanged(). The status isn't
// looked at; only an empty list counts as having no data.
void KTitlebarUserWidget::onNorvaneConfigDataArrived(NorVaneStatus status, const QList<QJsonObject>& objects)
{
    Q_UNUSED(status)
    QJsonObject object;
    if (objects.isEmpty())
        AMBREL_LOG(Warning, "norvane data arrived empty");
    else
        object = objects.first();
    // An empty answer replaces the old configuration too. onSkinChanged() then finds no card and
    // drops running downloads, and the show is reported all the same.
    d->config = object.toVariantMap();
    onSkinChanged();
    KUserPanelUtils::reportShow(
        d->norvaneCode, {{QStringLiteral("functionId"), d->functionId},
                         {QStringLiteral("component"), KUserPanelUtils::getComponent(d->functionId)}});
}

// Applies the stored configuration for the current skin. It runs when a configuration arrives and
// when the skin changes, so it must give a full result from d->config alone.
void KTitlebarUserWidget::onSkinChanged()
{
    // Cleared before anything is started: pictures left from the previous round would otherwise
    // count towards the three and mix two skins in one icon.
    d->iconImages.clear();
    d->frameButtonImages.clear();
    d->expectedUrls.clear();
    const QJsonObject object = QJsonObject::fromVariantMap(d->config);
    const QJsonObject card = object.value(QStringLiteral("mian_card")).toObject();
    // With no card the buttons keep their present look, but expectedUrls is already empty, so
    // every report still to come is ignored.
    if (card.isEmpty())
        return;

    const auto download = [this](const QString& key, const QString& url) {
        // Recorded before the download starts, because a report that came during the call would
        // otherwise find no expected URL and be dropped.
        d->expectedUrls.insert(key, url);
        KUserPanelUtils::downloadIcon(key, url, KUserPanelUtils::iconCachePath(url), this,
                                      QLatin1String(kDownloadSlot));
    };
    // Only the three named pictures of the current skin count towards a button.
    const auto downloadSkin = [&download](const QJsonObject& skins, const QStringList& keys) {
        // The material is split by skin first and picture second: in a dark skin the hover badge
        // is found under "dark", then "icon_hover".
        const QJsonObject pictures =
            skins.value(KDrawHelper::isDarkSkin() ? QStringLiteral("dark") : QStringLiteral("light"))
                .toObject();
        for (const QString& key : keys) {
            // A picture without a URL is skipped. The set then stays below three, and the button
            // isn't given a new icon in this round.
            const QString url = pictures.value(key).toString();
            if (!url.isEmpty())
                download(key, url);
        }
    };

    const QJsonObject badge = card.value(QStringLiteral("badge")).toObject();
    // A missing badge part hides the button at once; a present one only starts the downloads, and
    // the button appears when they are done.
    if (badge.isEmpty()) {
        d->badgeButton->hide();
    } else {
        d->flatConfig.insert(QStringLiteral("badge_mode"), badge.value(QStringLiteral("mode")).toString());
        d->flatConfig.insert(QStringLiteral("badge_url"), badge.value(QStringLiteral("url")).toString());
        const QJsonObject icons = card.value(QStringLiteral("sub_material_icon")).toObject();
        if (!icons.isEmpty())
            downloadSkin(icons, kBadgeKeys);
    }

    const QJsonObject button = card.value(QStringLiteral("syn_main_button")).toObject();
    if (button.isEmpty()) {
        d->upgradeButton->hide();
    } else {
        d->flatConfig.insert(QStringLiteral("btn_mode"), button.value(QStringLiteral("mode")).toString());
        d->flatConfig.insert(QStringLiteral("btn_url"), button.value(QStringLiteral("url")).toString());
        const QJsonObject pictures = card.value(QStringLiteral("sub_material_button")).toObject();
        if (!pictures.isEmpty())
            downloadSkin(pictures, kButtonKeys);
    }

    // A circle from the previous round must not reach a panel that is created later.
    d->pendingHeadCirclePath.clear();
    const QJsonObject headCircle = card.value(QStringLiteral("sub_material_head_circle")).toObject();
    // The head circle belongs to the avatar inside the panel, the frame circle further down to the
    // avatar in the title bar. If the part is missing, a null image takes the frame away.
    if (!headCircle.isEmpty())
        download(QLatin1String(kHeadCircle), headCircle.value(QLatin1String(kHeadCircle)).toString());
    else if (d->userPanel)
        d->userPanel->setAvatarFrameImage(QImage());
    const QJsonObject frameCircle = card.value(QStringLiteral("sub_material_frame_circle")).toObject();
    if (!frameCircle.isEmpty())
        download(QLatin1String(kFrameHeadCircle),
                 frameCircle.value(QLatin1String(kFrameHeadCircle)).toString());
    else
        d->avatar->setFrameImage(QImage());

    // Read from the top level of the configuration, not from the card like the values above.
    d->flatConfig.insert(QStringLiteral("mk_key"), object.value(QStringLiteral("mk_key")).toString());
}

// Receives each finished picture. Button pictures are collected until a set of three is complete;
// the two circles are applied on their own.
void KTitlebarUserWidget::onIconDownlodFinished(const QString& key, const QString& path)
{
    if (key.isEmpty() || path.isEmpty())
        return;
    // A report of an earlier configuration or skin names another file.
    const auto expected = d->expectedUrls.constFind(key);
    // The path is recomputed from the URL now expected for the key. If the skin turns dark while
    // the light "icon_hover" is loading, that key already expects the dark URL, and the light
    // file's path no longer matches.
    if (expected == d->expectedUrls.constEnd() || KUserPanelUtils::iconCachePath(expected.value()) != path)
        return;

    if (key.contains(QLatin1String(kFrameButtonMark))) {
        // Keyed by picture, so a repeated report doesn't count twice: two reports of
        // "frame_button_hover" still leave one entry.
        d->frameButtonImages.insert(key, path);
        if (d->frameButtonImages.size() < kPicturesPerButton)
            return;
        const QSize size = KLiteStyle::dpiScaledSize(64, 24);
        d->upgradeButton->setFixedSize(size);
        d->upgradeButton->setIconSize(size);
        d->upgradeButton->show();
        d->upgradeButton->setContentsMargins(0, 0, 0, 0);
        d->upgradeButton->setIcon(stateIcon(size, d->frameButtonImages.value(kButtonKeys.at(0)),
                                            d->frameButtonImages.value(kButtonKeys.at(1)),
                                            d->frameButtonImages.value(kButtonKeys.at(2))));
        // Mode "goto_h5" gives jump type 1, any other mode 100.
        const bool gotoH5 = d->flatConfig.value(QStringLiteral("btn_mode")) == QLatin1String(kGotoH5);
        // Describes the jump on the button itself. onUpgradeClicked() doesn't read this property;
        // it builds the link again from flatConfig.
        d->upgradeButton->setProperty(
            kNorvaneProperty,
            QVariantMap{{QStringLiteral("jump_type"), gotoH5 ? kJumpOpensBrowser : kJumpUnknown},
                        {QStringLiteral("link"), d->preparedUpgradeLink()},
                        {QStringLiteral("mk_key"), d->flatConfig.value(QStringLiteral("mk_key"))}});
    } else if (key.contains(QLatin1String(kIconMark))) {
        d->iconImages.insert(key, path);
        if (d->iconImages.size() < kPicturesPerButton)
            return;
        const QSize size = KLiteStyle::dpiScaledSize(16, 16);
        d->badgeButton->setIcon(stateIcon(size, d->iconImages.value(kBadgeKeys.at(0)),
                                          d->iconImages.value(kBadgeKeys.at(1)),
                                          d->iconImages.value(kBadgeKeys.at(2))));
        d->badgeButton->setIconSize(size);
        // The third picture may arrive after a logout, and the badge must then remain hidden.
        d->badgeButton->setVisible(KUserPanelUtils::isLogined());
    } else if (key == QLatin1String(kFrameHeadCircle)) {
        // A file that can't be read gives a null image, which the avatar treats as having no
        // frame.
        d->avatar->setFrameImage(QImage(path));
    } else if (key == QLatin1String(kHeadCircle)) {
        // Before the first hover there is no panel, so the path is kept for later instead of the
        // image.
        if (d->userPanel)
            d->userPanel->setAvatarFrameImage(QImage(path));
        else
            d->pendingHeadCirclePath = path;
    }
}

// Signed in, a click opens the user center; signed out, it starts the login, with a source such as
// "abc_titlebar_login" for function "abc".
void KTitlebarUserWidget::onUserAvatarClicked()
{
    if (KUserPanelUtils::isLogined()) {
        KUserPanelUtils::openUserCenter();
        return;
    }
    KCoreApplication* app = KCoreApplication::instance();
    if (rimdol::KAccountSdkProxy* sdk = app ? app->getAccountSDK() : nullptr) {
        const QString src = d->functionId + QLatin1String(kLoginSourceSuffix);
        sdk->login(QVariantMap{{QStringLiteral("src"), src},
                               {QStringLiteral("bizSrc"), src},
                               {QStringLiteral("bShowModal"), true}});
    }
}

namespace {

// Finds the widget whose right edge limits where the panel may pop up: the nearest dialog at or
// above the parent, or else the topmost ancestor.
QWidget* panelOwner(QWidget* parentWidget)
{
    // Without an owner, popupAt() applies no limit on the right.
    if (!parentWidget)
        return nullptr;
    if (qobject_cast<QDialog*>(parentWidget))
        return parentWidget;
    QObject* object = parentWidget->parent();
    if (!object)
        return parentWidget;
    QObject* top = object;
    // For a bar inside a frame inside a main window the loop ends with the main window; with a
    // dialog in between, it stops at the dialog.
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* dialog = qobject_cast<QDialog*>(o))
            return dialog;
        top = o;
    }
    // The top of the chain may be a QObject that is no widget, so its kind is checked before the
    // cast.
    return top->isWidgetType() ? static_cast<QWidget*>(top) : nullptr;
}

} // namespace

// Creates the panel on the first hover, then places it under the avatar. The avatar's timer
// repeats, so this can run many times during one stay.
void KTitlebarUserWidget::onUserAvatarHovered()
{
    if (!d->userPanel) {
        d->userPanel = new KUserInfoPanel(this, panelOwner(parentWidget()));
        // Has to come before the frame image is set: it builds the info widget, without which
        // setAvatarFrameImage() does nothing.
        d->userPanel->showForFunction(d->functionId);
        if (!d->pendingHeadCirclePath.isEmpty())
            d->userPanel->setAvatarFrameImage(QImage(d->pendingHeadCirclePath));
    }
    if (d->avatar)
        d->userPanel->popupAt(d->avatar->mapToGlobal(d->avatar->rect().bottomLeft()));
}

void KTitlebarUserWidget::onUserAvatarLeaved()
{
    // The cursor may have moved from the avatar onto the panel, so the panel checks the position
    // itself and closes only if the cursor is outside.
    if (d->userPanel)
        d->userPanel->hideIfCursorOutside();
}

void KTitlebarUserWidget::onIconLogoClicked()
{
    const QString mode = d->flatConfig.value(QStringLiteral("badge_mode"));
    if (mode == QLatin1String(kGotoH5))
        KUserPanelUtils::openUrl(d->flatConfig.value(QStringLiteral("badge_url")));
    else
        plainWarning(
            QStringLiteral("KTitlebarUserWidget::onIconLogoClicked, unknown badge mode: %1").arg(mode));
    // The click is reported for an unknown mode as well, with that mode in the data.
    KUserPanelUtils::reportClick(d->norvaneCode, QStringLiteral("badge_icon"),
                                 {{QStringLiteral("functionId"), d->functionId},
                                  {QStringLiteral("component"), KUserPanelUtils::getComponent(d->functionId)},
                                  {QStringLiteral("badge_mode"), mode}});
}

void KTitlebarUserWidget::onUpgradeClicked()
{
    const QString mode = d->flatConfig.value(QStringLiteral("btn_mode"));
    // The stored URL may be percent-encoded or carry raw placeholders; the
    // prepared link is the one the URL check accepts.
    if (mode == QLatin1String(kGotoH5))
        KUserPanelUtils::openUrl(d->preparedUpgradeLink());
    else
        plainWarning(QStringLiteral("KTitlebarUserWidget::onUpgradeClicked, unknown btn mode: %1").arg(mode));
}

void KTitlebarUserWidget::onGetOperationWndFinish(QWidget* widget)
{
    if (!widget)
        return;
    // The widget was requested while signed in, but the answer may come after a logout; the strip
    // then has no place for it and deletes it.
    if (!d->layout || !KUserPanelUtils::isLogined()) {
        widget->deleteLater();
        return;
    }
    // The same widget delivered twice must stay: going on would drop it below and schedule its
    // deletion.
    if (d->operationWidget == widget)
        return;
    if (d->operationWidget)
        dropOperationWidget();
    d->operationWidget = widget;
    // Position 0 is left of the leading space and the avatar. The layout also makes the strip the
    // widget's parent.
    d->layout->insertWidget(0, widget);
    widget->update();
}

// Needs both the layout and an operation widget; the callers check for them first.
void KTitlebarUserWidget::dropOperationWidget()
{
    // Out of the layout it would stay where it was, over the avatar, until the deferred delete runs.
    d->layout->removeWidget(d->operationWidget);
    d->operationWidget->hide();
    d->operationWidget->deleteLater();
    // The QPointer would turn null only once the deferred delete has run. Clearing it now lets a
    // new widget take the place at once.
    d->operationWidget = nullptr;
}

// On every login notice that finds someone signed in, both requests are sent again, so a change of
// account brings fresh content. On logout the account's parts are hidden or removed.
void KTitlebarUserWidget::onLoginStatusChanged()
{
    if (KUserPanelUtils::isLogined()) {
        requestOperationWidget(this);
        requestConfig(this, d->norvaneCode, d->functionId);
        return;
    }
    if (d->badgeButton)
        d->badgeButton->hide();
    if (d->upgradeButton)
        d->upgradeButton->hide();
    if (d->layout && d->operationWidget)
        dropOperationWidget();
    // Left open, the panel would go on showing the account that just left (its membership, its
    // logout), and signed out the avatar no longer reports the cursor leaving it.
    if (d->userPanel)
        d->userPanel->hide();
}
