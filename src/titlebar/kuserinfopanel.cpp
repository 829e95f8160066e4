/*
 * Builds the popup with the account details, a membership area and the menu buttons, and fills it
 * from a channel configuration. showForFunction() builds the widgets and sends the first request;
 * a retry or a change of user sends later ones. Each answer ends in updateWithConfig(), which
 * shows either the membership texts or the retry area in the same layout slot. The size follows
 * the texts, at once or at the next paint through needsAdjust. The panel closes when the cursor
 * leaves it or a menu button is clicked.
 */
#include "titlebar/kuserinfopanel.h"

#include "titlebar/kuseravatarbutton.h"
#include "titlebar/kuserinfowidget.h"
#include "titlebar/kuserpanelseperator.h"
#include "titlebar/kuserpanelutils.h"

#include "core/ambrelmgr.h"

#include "ambrel/norvanerequestinfo.h"

#include "host/kcloudsvrproxy.h"
#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "qlx/qlxclock.h"
#include "rimdol/kaccountsdkproxy.h"
#include "tuning/knob.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kliteboxshadow.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/klitestyle.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const char kSpyName[] = "qtspyName";
const char kPanelSourceSuffix[] = "_user_panel";
const char kMenuEvent[] = "vas_matrix_newpannel";
const char kVipDomain[] = "vip";
const char kPrivilegePath[] = "/privilege_page";
const char kJumpOpensLink[] = "1";
const QPoint kHiddenPosition(-1000, -1000);
constexpr qint64 kRetryGapSeconds = 5;
// Width of the visible content before scaling; the constructor adds the shadow around it.
constexpr int kContentWidth = 239;

const char kFrameClass[] = "KUserInfoPane";
const QColor kDefaultBorder(QStringLiteral("#4D000000"));
const QColor kDefaultFill(QStringLiteral("#FFFFFF"));
constexpr int kDefaultRoundFlags = 15;
constexpr double kDefaultRadius = 4;

// Shared by every panel of the process; starts at the epoch.
qint64 g_lastRetryMs = 0;
// With each reset of the knobs the stamp is back at the epoch, as in a fresh process.
const platform::tuning::ResetHook g_freshRetryStamp([] { g_lastRetryMs = 0; });

// A host in the same process finds the panel's class by name.
const int g_panelType = qRegisterMetaType<KUserInfoPanel*>("KUserInfoPanel*");

// Follows a jump description only if its type reads as "1". The type is compared as text, so the
// number 1 and the string "1" both match; an empty map or another type does nothing.
void runJump(const QVariantMap& jump)
{
    if (jump.value(QStringLiteral("jump_type")).toString() == QLatin1String(kJumpOpensLink))
        KUserPanelUtils::openUrl(jump.value(QStringLiteral("link")).toString());
}

QString textOf(const QVariantMap& config, const char* key)
{
    // Trimmed so that a text of blanks counts as empty and its label or button is hidden. A
    // missing key gives an empty text too.
    return config.value(QLatin1String(key)).toString().trimmed();
}

} // namespace

// The parent owns the panel in Qt's sense, while the owner is used only by popupAt() to keep the
// panel from passing its right edge.
KUserInfoPanel::KUserInfoPanel(QWidget* parent, QWidget* owner)
    : KFrameWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , owner(owner)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    shadow = std::make_unique<KLiteBoxShadow>(this, 0, static_cast<int>(KLiteStyle::dpiScaled(3.0)),
                                              static_cast<int>(KLiteStyle::dpiScaled(25.0)),
                                              QColor(0, 0, 0, 58), 0);
    // Only the width of the result is used; the height of 10 is there to make up a size.
    setFixedWidth(shadow->caculateSize(KLiteStyle::dpiScaledSize(kContentWidth, 10)).width());
    shadow->initFrame(this);
    // The layout keeps the shadow's margins itself.
    setContentsMargins(0, 0, 0, 0);
    KCoreApplication* app = KCoreApplication::instance();
    if (KCloudSvrProxy* cloud = app ? app->getCloudSvrProxy() : nullptr) {
        // Both signals lead to the same slot, which works out for itself whether a new request is
        // needed.
        connect(cloud, &KCloudSvrProxy::loginStatusChanged, this, &KUserInfoPanel::onUserLoginStatusChanged);
        connect(cloud, &KCloudSvrProxy::userInfoChanged, this, &KUserInfoPanel::onUserLoginStatusChanged);
    }
}

KUserInfoPanel::~KUserInfoPanel() = default;

// Meant to run once per panel, since initLayout() installs a layout and a widget can hold only
// one. The id is stored first because the request's code and source are made from it.
void KUserInfoPanel::showForFunction(const QString& id)
{
    functionId = id;
    initLayout();
    requestConfig();
}

void KUserInfoPanel::requestConfig()
{
    // Remembers whose configuration is being asked for; onUserLoginStatusChanged() compares
    // against it later.
    signedInUser = KUserPanelUtils::userInfo().userId;
    NorVaneRequestInfo request;
    request.code = KUserPanelUtils::getPanelNorvaneCode(functionId);
    request.source = functionId + QLatin1String(kPanelSourceSuffix);
    request.receiver = this;
    // The answer may arrive after the panel has been destroyed.
    QPointer<KUserInfoPanel> self(this);
    request.callback = [self](NorVaneStatus status, const QList<QJsonObject>& objects) {
        if (self)
            self->onNorvaneConfigDataArrived(status, objects);
    };
    AmbrelMgr::instance()->getNorVaneConfigAsync(request);
    Q_EMIT configurationRequested();
}

void KUserInfoPanel::initLayout()
{
    auto* layout = new QVBoxLayout(this);
    const QMargins m = shadow ? shadow->shadowMargins() : QMargins();
    // The shadow is painted inside the widget, so its margins are added to the content's own 10
    // above and 12 below.
    layout->setContentsMargins(m.left(), static_cast<int>(m.top() + KLiteStyle::dpiScaled(10.0)), m.right(),
                               static_cast<int>(m.bottom() + KLiteStyle::dpiScaled(12.0)));
    layout->setSpacing(0);
    layout->addWidget(initInfoWidget(this));
    layout->addSpacing(KLiteStyle::dpiScaled(12));
    // This call also creates the exception area, which updateWithConfig() later swaps with this
    // one.
    extendArea = initExtendArea(this);
    layout->addWidget(extendArea);
    layout->addSpacing(KLiteStyle::dpiScaled(16));
    auto* separator = new KUserPanelSeperator(this);
    separator->setFixedHeight(KLiteStyle::dpiScaled(1));
    layout->addWidget(separator);
    layout->addSpacing(KLiteStyle::dpiScaled(12));
    // The second separator and its spacing belong to the extra area and are left out together with
    // it.
    if (QWidget* extra = initExtraArea(this)) {
        layout->addWidget(extra);
        layout->addSpacing(KLiteStyle::dpiScaled(12));
        auto* second = new KUserPanelSeperator(this);
        second->setFixedHeight(KLiteStyle::dpiScaled(1));
        layout->addWidget(second);
        layout->addSpacing(KLiteStyle::dpiScaled(12));
    }
    initBottomButtons(this, layout);
    // Takes up spare height, so the rows above keep their distances when the panel is taller than
    // its content.
    layout->addStretch();
}

// Creates the account header and connects its two clicks: the avatar opens the user center, the
// membership icon follows the jump it carries.
QWidget* KUserInfoPanel::initInfoWidget(QWidget* parent)
{
    infoWidget = new KUserInfoWidget(parent);
    infoWidget->initLayout();
    connect(infoWidget, &KUserInfoWidget::UserIconClicked, this, &KUserInfoPanel::onUserIconClicked);
    connect(infoWidget, &KUserInfoWidget::VipLogoClicked, this, &KUserInfoPanel::onVipIconClicked);
    infoWidget->setFixedHeight(KLiteStyle::dpiScaled(46));
    return infoWidget;
}

// Builds the membership area: a wrapping text and, below it, a row with an expiry text and a
// button. Everything starts without text and is filled by updateWithConfig().
QWidget* KUserInfoPanel::initExtendArea(QWidget* parent)
{
    auto* container = new QWidget(parent);
    container->setObjectName(QStringLiteral("extContainer"));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(KLiteStyle::dpiScaledMargins(20, 0, 20, 0));
    layout->setSpacing(KLiteStyle::dpiScaled(12));

    extendTextLabel = new KLiteLabel(container);
    extendTextLabel->setProperty(kSpyName, QStringLiteral("KUserInfoPanel_lblExtendText"));
    // The text comes from the configuration; as plain text, any markup in it is shown literally
    // and not interpreted. The same applies to the expiry label.
    extendTextLabel->setTextFormat(Qt::PlainText);
    extendTextLabel->setFontPixelSize(KLiteStyle::dpiScaled(12));
    extendTextLabel->setWordWrap(true);
    extendTextLabel->setMinimumWidth(KLiteStyle::dpiScaled(202));
    layout->addWidget(extendTextLabel);

    auto* expire = new QWidget(container);
    expire->setObjectName(QStringLiteral("expireContent"));
    auto* row = new QHBoxLayout(expire);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(KLiteStyle::dpiScaled(8));
    expireLabel = new KLiteLabel(expire);
    expireLabel->setProperty(kSpyName, QStringLiteral("KUserInfoPanel_lblExpire"));
    expireLabel->setTextFormat(Qt::PlainText);
    expireLabel->setFontPixelSize(KLiteStyle::dpiScaled(12));
    // Only a starting width; updateWithConfig() replaces it with the width of the real text.
    expireLabel->setFixedWidth(KLiteStyle::dpiScaled(127));
    expireLabel->setWordWrap(true);
    row->addWidget(expireLabel);
    row->addStretch();
    upgradeButton = new KLiteButton(expire, KLiteThemeSupports::SizeTypeMedium);
    upgradeButton->setObjectName(QStringLiteral("btnUpgrade"));
    upgradeButton->setProperty(kSpyName, QStringLiteral("KUserInfoPanel_btnUpgrade"));
    upgradeButton->setFixedSize(KLiteStyle::dpiScaledSize(62, 24));
    upgradeButton->setContentsMargins(0, 0, 0, 0);
    QFont buttonFont = font();
    buttonFont.setPixelSize(KLiteStyle::dpiScaled(12));
    upgradeButton->setFont(buttonFont);
    connect(upgradeButton, &QAbstractButton::clicked, this, &KUserInfoPanel::onUpgradeBtnClicked);
    row->addWidget(upgradeButton);
    expireContent = expire;
    layout->addWidget(expire);

    // Created as a child of the panel, not of this container, because it has to take the
    // container's place in the panel's layout. Until then it stays hidden and outside any layout.
    exceptionArea = initExceptionArea(parent);
    exceptionArea->hide();
    return container;
}

QWidget* KUserInfoPanel::initExceptionArea(QWidget* parent)
{
    auto* container = new QWidget(parent);
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(KLiteStyle::dpiScaledMargins(20, 0, 20, 0));
    layout->setSpacing(KLiteStyle::dpiScaled(8));
    // At least the sizes the Chinese texts were drawn for, grown to the text of any language: the button
    // to its text, the label wrapping in the width that is left.
    auto* label = new KLiteLabel(container);
    label->setProperty(kSpyName, QStringLiteral("KUserInfoPanel_lblException"));
    label->setFontPixelSize(KLiteStyle::dpiScaled(12));
    label->setWordWrap(true);
    label->setMinimumHeight(KLiteStyle::dpiScaled(16));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    label->setText(tr("server hang up please retry"));
    layout->addWidget(label);
    auto* retry = new KLiteButton(container, KLiteThemeSupports::SizeTypeMedium);
    retry->setProperty(kSpyName, QStringLiteral("KUserInfoPanel_btnRetry"));
    QFont font = this->font();
    font.setPixelSize(KLiteStyle::dpiScaled(12));
    retry->setFont(font);
    retry->applyThemeClass(QStringLiteral("KUserPanelBntRefresh"));
    retry->setText(tr("try refresh"));
    const QSize least = KLiteStyle::dpiScaledSize(62, 22);
    // Measured after the font and the text are set, since the hint depends on them. At scale 1, a
    // hint of 80 gives a width of 80, and a hint of 50 gives 62.
    retry->setFixedSize(qMax(least.width(), retry->sizeHint().width()), least.height());
    connect(retry, &QAbstractButton::clicked, this, &KUserInfoPanel::onExcetionRetyClicked);
    layout->addWidget(retry);
    return container;
}

// Returns no widget, so initLayout() skips this section.
QWidget* KUserInfoPanel::initExtraArea(QWidget*)
{
    return nullptr;
}

void KUserInfoPanel::initBottomButtons(QWidget* parent, QVBoxLayout* layout)
{
    // Makes one menu row, so that the three buttons share theme class, indent, height and
    // alignment; the caller connects the click and adds the button to the layout.
    auto menuButton = [parent](const QIcon& icon, const QString& text, const char* spyName) {
        auto* button = new KLiteButton(parent, KLiteThemeSupports::SizeTypeMedium);
        button->setProperty(kSpyName, QLatin1String(spyName));
        button->setContentsMargins(KLiteStyle::dpiScaledMargins(20, 0, 0, 0));
        button->applyThemeClass(QStringLiteral("KAppTitleBar_GeneralBtn"));
        button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setFixedHeight(KLiteStyle::dpiScaled(30));
        button->setIconTextSpacing(KLiteStyle::dpiScaled(10));
        button->setIcon(icon);
        button->setText(text);
        return button;
    };
    KLiteButton* center =
        menuButton(KDrawHelper::loadIcon(QStringLiteral("menu_stroke_usercenter"), parent, -1),
                   tr("User Center"), "KUserInfoPanel_btnUsercenter");
    connect(center, &QAbstractButton::clicked, this, &KUserInfoPanel::onUserCenterClicked);
    layout->addWidget(center);
    layout->addSpacing(KLiteStyle::dpiScaled(2));
    KLiteButton* privilege =
        menuButton(AmbrelMgr::instance()->getIcon(QStringLiteral("privilege_vip_13"), parent),
                   tr("Privilege"), "KUserInfoPanel_btnVipPrivilege");
    connect(privilege, &QAbstractButton::clicked, this, &KUserInfoPanel::onVipPrivilegeClicked);
    layout->addWidget(privilege);
    layout->addSpacing(KLiteStyle::dpiScaled(2));
    auto* separator = new KUserPanelSeperator(parent);
    separator->setFixedHeight(KLiteStyle::dpiScaled(1));
    layout->addWidget(separator);
    layout->addSpacing(KLiteStyle::dpiScaled(2));
    KLiteButton* logout = menuButton(KDrawHelper::loadIcon(QStringLiteral("menu_stroke_logout"), parent, -1),
                                     tr("Logout"), "KUserInfoPanel_btnLogout");
    connect(logout, &QAbstractButton::clicked, this, &KUserInfoPanel::onLogoutClicked);
    layout->addWidget(logout);
}

// Shows a configuration. An empty one stands for a failed request and brings up the retry area;
// any other fills the membership area, where each part without text is hidden.
void KUserInfoPanel::updateWithConfig(const QVariantMap& config)
{
    if (infoWidget)
        infoWidget->updateIconList(config);
    // Before initLayout() has run there is nothing to fill.
    if (!extendArea || !expireContent || !exceptionArea)
        return;
    if (config.isEmpty()) {
        extendArea->hide();
        exceptionArea->show();
        // The item of the widget replaced is ours to delete.
        if (layout())
            delete layout()->replaceWidget(extendArea, exceptionArea);
        adjustPanelSize();
        return;
    }
    // On a first successful answer the exception area isn't in the layout. replaceWidget() then
    // finds nothing and returns null, which delete accepts.
    exceptionArea->hide();
    if (layout())
        delete layout()->replaceWidget(exceptionArea, extendArea);
    extendArea->show();
    expireContent->show();
    extendTextLabel->setText(textOf(config, "text"));
    const QString subText = textOf(config, "sub_text");
    if (!subText.isEmpty()) {
        expireLabel->setText(subText);
        // Just wide enough for the text on one line, plus one scaled pixel: an advance of 90 gives
        // 91 at scale 1.
        expireLabel->setFixedWidth(static_cast<int>(KLiteStyle::dpiScaled(1.0) +
                                                    expireLabel->fontMetrics().horizontalAdvance(subText)));
        expireLabel->show();
        expireLabel->applyThemeClass(config.value(QStringLiteral("sub_text_name")).toString());
    } else {
        expireLabel->hide();
    }
    const QString buttonText = textOf(config, "btn_text");
    if (!buttonText.isEmpty()) {
        upgradeButton->show();
        upgradeButton->applyThemeClass(config.value(QStringLiteral("btn_name")).toString());
        upgradeButton->setContentsMargins(0, 0, 0, 0);
        upgradeButton->setText(buttonText);
        // The button carries its jump data as properties; onUpgradeBtnClicked() reads
        // "vip_jump_type" back from it.
        upgradeButton->setProperty("norvane", config.value(QStringLiteral("btn_jump_type")));
        upgradeButton->setProperty("mk_key", config.value(QStringLiteral("mk_key")));
        upgradeButton->setProperty("vip_jump_type", config.value(QStringLiteral("vip_jump_type")));
    } else {
        upgradeButton->hide();
    }
    // With neither an expiry text nor a button the row would leave an empty gap, so it is hidden
    // and the panel is resized at once.
    if (subText.isEmpty() && buttonText.isEmpty()) {
        expireContent->hide();
        adjustPanelSize();
    }
    // The next paintEvent() measures the panel again with the new texts.
    needsAdjust = true;
}

// Uses only the first object and ignores the status; an empty list becomes an empty map and so
// leads to the retry area. The show is reported in both cases.
void KUserInfoPanel::onNorvaneConfigDataArrived(NorVaneStatus, const QList<QJsonObject>& objects)
{
    updateWithConfig(objects.isEmpty() ? QVariantMap() : objects.first().toVariantMap());
    KUserPanelUtils::reportShow(
        KUserPanelUtils::getPanelNorvaneCode(functionId),
        {{QStringLiteral("functionId"), functionId},
         {QStringLiteral("component"), KUserPanelUtils::getPanelCsource(functionId)}});
    Q_EMIT configurationApplied();
}

void KUserInfoPanel::popupAt(const QPoint& point)
{
    const QMargins m = shadow ? shadow->shadowMargins() : QMargins();
    // Moved by the shadow's margin so that the visible edge, not the shadow, lines up with the
    // point. Vertically the visible frame starts 8 scaled pixels below it.
    int x = point.x() - m.left();
    const int y = static_cast<int>(point.y() - m.top() + KLiteStyle::dpiScaled(8.0));
    if (owner) {
        const int right = owner->geometry().right();
        // Pushes the panel left by what sticks out: with x 900, width 300 and a right edge of
        // 1100, 100 pixels are over and x becomes 800.
        if (x + width() > right)
            x -= x + width() - right;
    }
    move(x, y);
    show();
}

void KUserInfoPanel::setAvatarFrameImage(const QImage& image)
{
    // Without the info widget from initLayout() the image is dropped, so callers have to show the
    // panel for a function first.
    if (!infoWidget || !infoWidget->avatar())
        return;
    KUserAvatarButton* avatar = infoWidget->avatar();
    // A null image only clears the flag; the old picture stays stored but is no longer drawn.
    avatar->hasFrame = !image.isNull();
    if (!image.isNull())
        avatar->frameImage = image;
}

void KUserInfoPanel::adjustPanelSize()
{
    // Sized from the texts just set, not from the layout's last pass.
    if (QLayout* current = layout()) {
        // Discards the layout's cached sizes, which may still belong to the previous texts.
        current->invalidate();
        current->activate();
    }
    // The step below only ever adds height: if this gives 300 and the wrapped lines need 340, the
    // panel becomes 340 high.
    adjustSize();
    // Wrapped texts need the height their lines take at the panel's fixed width.
    if (layout() && layout()->hasHeightForWidth())
        resize(width(), qMax(height(), layout()->totalHeightForWidth(width())));
}

void KUserInfoPanel::hidePanel()
{
    // popupAt() sets a new position before showing the panel again, so this one never outlasts the
    // hiding.
    move(kHiddenPosition);
    hide();
}

void KUserInfoPanel::hideIfCursorOutside()
{
    // The rectangle includes the shadow, so a cursor on the shadow still counts as inside.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        hidePanel();
}

void KUserInfoPanel::leaveEvent(QEvent* event)
{
    // Leaving closes the panel at once, with no check of where the cursor went.
    hidePanel();
    KFrameWidget::leaveEvent(event);
}

void KUserInfoPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The shadow goes first, so that the frame drawn next covers its inner part.
    if (shadow)
        shadow->drawShadow(&painter, rect(), KLiteStyle::dpiScaled(kDefaultRadius));
    drawFrame(&painter);
    if (needsAdjust) {
        // Cleared before resizing, because a new size causes another paint, which would otherwise
        // adjust the panel again.
        needsAdjust = false;
        adjustPanelSize();
    }
}

void KUserInfoPanel::drawFrame(QPainter* painter)
{
    painter->save();
    // The frame covers only the area inside the shadow.
    const QRect r = shadow ? shadow->caculateClientRect(rect()) : rect();
    const QString cls = QLatin1String(kFrameClass);
    const QColor border =
        KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_Border), kDefaultBorder);
    const QColor fill =
        KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_Background), kDefaultFill);
    const int flags =
        KDrawHelper::getHintFromTheme(cls, QLatin1String(KDrawHelper::Prop_RoundFlags), kDefaultRoundFlags)
            .toInt();
    const int radius = static_cast<int>(KLiteStyle::dpiScaled(
        KDrawHelper::getHintFromTheme(cls, QLatin1String(KDrawHelper::Prop_BorderRadius), kDefaultRadius)
            .toDouble()));
    const QPainterPath path = KDrawHelper::getBoundPath(r, radius, flags);
    // Smoothing is needed only for rounded corners; with a radius of 0 or no corner flagged, the
    // border keeps sharp straight lines.
    painter->setRenderHint(QPainter::Antialiasing, radius >= 1 && flags != 0);
    painter->setPen(border);
    painter->setBrush(fill);
    painter->drawPath(path);
    painter->restore();
}

// Sends one menu event; "type" carries the function id, which tells the host functions apart.
void KUserInfoPanel::reportMenu(const QString& name)
{
    KUserPanelUtils::reportEvent(QLatin1String(kMenuEvent), {{QStringLiteral("button_name"), name},
                                                             {QStringLiteral("type"), functionId}});
}

void KUserInfoPanel::onUserCenterClicked()
{
    KUserPanelUtils::openUserCenter();
    hidePanel();
    reportMenu(QStringLiteral("menu_center"));
}

void KUserInfoPanel::onUserIconClicked()
{
    KUserPanelUtils::openUserCenter();
    hidePanel();
    reportMenu(QStringLiteral("head"));
}

void KUserInfoPanel::onVipPrivilegeClicked()
{
    QString url;
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    // Any missing link in the chain gives an empty base, and the address then stays empty.
    // Otherwise the fixed path is appended to the base.
    const QString base = domains ? domains->getDomainUrl(QLatin1String(kVipDomain)) : QString();
    if (!base.isEmpty())
        url = base + QLatin1String(kPrivilegePath);
    KUserPanelUtils::openUrl(url);
    hidePanel();
    reportMenu(QStringLiteral("menu_privilege"));
}

// Asks the SDK to log out and closes the panel without waiting for the result. The click is
// reported even if there is no SDK.
void KUserInfoPanel::onLogoutClicked()
{
    KCoreApplication* app = KCoreApplication::instance();
    if (rimdol::KAccountSdkProxy* sdk = app ? app->getAccountSDK() : nullptr)
        sdk->logout(QVariantMap());
    hidePanel();
    reportMenu(QStringLiteral("menu_logout"));
}

void KUserInfoPanel::onUpgradeBtnClicked()
{
    // A button that never got a configuration has no such property; the map is then empty, no jump
    // happens, and the click is still reported.
    if (upgradeButton)
        runJump(upgradeButton->property("vip_jump_type").toMap());
    KUserPanelUtils::reportClick(KUserPanelUtils::getPanelNorvaneCode(functionId),
                                 QStringLiteral("upgradeBtn"), {});
}

void KUserInfoPanel::onVipIconClicked(const QVariant& value)
{
    // The jump data arrives with the signal, so nothing has to be looked up here.
    runJump(value.toMap());
    KUserPanelUtils::reportClick(KUserPanelUtils::getPanelNorvaneCode(functionId), QStringLiteral("vipIcon"),
                                 {});
}

// Sends the request again, but not too soon after the last accepted retry of any panel in the
// process.
void KUserInfoPanel::onExcetionRetyClicked()
{
    // Whole seconds are compared, so a retry passes from the sixth second on: with a stamp of
    // 10000, a click at 15900 gives 5 and is ignored, one at 16000 gives 6 and goes through.
    const qint64 now = qlx::currentMSecsSinceEpoch();
    // A stamp ahead of now means the clock was set back: it must not block retries.
    if (g_lastRetryMs <= now && (now - g_lastRetryMs) / 1000 <= kRetryGapSeconds)
        return;
    // Set only for an accepted retry, so impatient clicks don't lengthen the wait.
    g_lastRetryMs = now;
    requestConfig();
}

void KUserInfoPanel::onUserLoginStatusChanged()
{
    // The header is refreshed on every notice, including a logout or a changed picture.
    if (infoWidget)
        infoWidget->refreshUserInfo();
    // Another account must not see the previous one's membership.
    const QString user = KUserPanelUtils::userInfo().userId;
    // An empty id means that showForFunction() hasn't run yet. Notices about the same user, such
    // as a new picture or signing in again, send no request.
    if (!functionId.isEmpty() && KUserPanelUtils::isLogined() && user != signedInUser)
        requestConfig();
}
